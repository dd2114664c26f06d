// Indicators: the timer display, the LEDs and the mute indication.
#include <cstdint>

#include "link/link.h"
#include "link/protocol.h"
#include "panel/panel.h"

unsigned char led_timer_packet[4];

namespace {

// The controller keeps no indicator state we could read back, so every packet
// carries all three indicators as the library last set them. A failed write
// is not reported: the next packet repeats the whole state.
void send_indicators() {
  led_timer_packet[0] = proto::kCmdIndicators;
  led_timer_packet[1] = sizeof led_timer_packet;
  frontdev_write(led_timer_packet);
}

void indicator_on(uint8_t bit) {
  led_timer_packet[2] |= bit;
  send_indicators();
}

void indicator_off(uint8_t bit) {
  led_timer_packet[2] &= static_cast<uint8_t>(proto::kIndicatorBits & ~bit);
  send_indicators();
}

}  // namespace

// The packet goes to the plain frame writer on every kind; the writer refuses
// the kinds without plain frames.
void set_timer_display_on() { indicator_on(proto::kIndicatorTimer); }
void set_timer_display_off() { indicator_off(proto::kIndicatorTimer); }
void set_green_led_on() { indicator_on(proto::kIndicatorGreen); }
void set_green_led_off() { indicator_off(proto::kIndicatorGreen); }

// Kind 7 drives its red LED through the LED command, not the packet.
void set_red_led_on() {
  switch (finfo.stb) {
    case 7:
      send_plain_code_reported(__func__, 1727, proto::kCmdLed, proto::kLedRed);
      return;
    default:
      indicator_on(proto::kIndicatorRed);
      return;
  }
}

void set_red_led_off() {
  switch (finfo.stb) {
    case 7:
      send_plain_code_reported(__func__, 1751, proto::kCmdLed, proto::kLedOff);
      return;
    default:
      indicator_off(proto::kIndicatorRed);
      return;
  }
}

void led_onoff(int on) {
  switch (finfo.stb) {
    case 7:
      send_plain_code_reported(__func__, 3277, proto::kCmdLed, on != 0 ? proto::kLedOn : proto::kLedOff);
      return;
    default:
      return;
  }
}

// The code's meaning is the controller's business; it is passed on unchanged.
void front_led_control(int code) {
  switch (finfo.stb) {
    case 7:
      send_plain_code_reported(__func__, 3410, proto::kCmdLed, low_byte(code));
      return;
    case 8: {
      const uint8_t payload[] = {proto::kCtlLed, low_byte(code)};
      print_payload(payload);
      send_sync_reported(__func__, 3438, proto::kGroupControl8, payload);
      return;
    }
    default:
      return;
  }
}

void mute_control(int value) {
  switch (finfo.stb) {
    case 7:
      send_plain_code_reported(__func__, 3082, proto::kCmdMute, low_byte(value));
      return;
    case 8:
      send_control8(__func__, 3099, proto::kCtlMute, value);
      return;
    default:
      return;
  }
}

void front_mute_control(int on) {
  switch (finfo.stb) {
    case 7:
      send_plain_code_reported(__func__, 3461, proto::kCmdMute, on != 0 ? proto::kMuteOn : proto::kMuteOff);
      return;
    default:
      return;
  }
}

void reset_indicator_state() {
  for (unsigned char &b : led_timer_packet) b = 0;
}
