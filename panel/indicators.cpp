// Indicators: the timer display, the LEDs and the mute indication.
#include <cstdint>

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

// A family with a red LED of its own drives it; the others set the packet's bit.
void switch_red_led(bool on) {
  if (const auto red = panel_ops().red_led)
    red(on);
  else if (on)
    indicator_on(proto::kIndicatorRed);
  else
    indicator_off(proto::kIndicatorRed);
}

}  // namespace

// The packet goes to the plain frame writer on every kind; the writer refuses
// the kinds without plain frames.
void set_timer_display_on() { indicator_on(proto::kIndicatorTimer); }
void set_timer_display_off() { indicator_off(proto::kIndicatorTimer); }
void set_green_led_on() { indicator_on(proto::kIndicatorGreen); }
void set_green_led_off() { indicator_off(proto::kIndicatorGreen); }

void set_red_led_on() { switch_red_led(true); }
void set_red_led_off() { switch_red_led(false); }

void led_onoff(int on) { call_panel(&PanelOps::led_onoff, on); }

void front_led_control(int code) { call_panel(&PanelOps::led_control, code); }

void mute_control(int value) { call_panel(&PanelOps::mute, value); }

void front_mute_control(int on) { call_panel(&PanelOps::front_mute, on); }

void reset_indicator_state() {
  for (unsigned char &b : led_timer_packet) b = 0;
}
