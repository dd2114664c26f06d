// The panel of kind 7: plain frames, an eleven-position VFD with a motion
// icon, LEDs, mute and fan driven by their own commands.
#include <array>
#include <cstdio>
#include <cstring>

#include "panel/panel.h"
#include "panel/text.h"

namespace {

// Kind 7 reads the network state from the high half of the value byte.
constexpr unsigned kNetworkStateShift = 4;

// Action types below 5 select a motion icon; 6 and 7 switch the motion icon
// on and off.
constexpr int kActionFirstSwitch = 5;
constexpr int kActionMotionOn = 6;

constexpr size_t kCgPatternBytes = 5;

// A display control: a sub-command of kCmdDisplay and its value.
void send_display_control(Site site, uint8_t sub, int value) {
  const uint8_t args[] = {sub, low_byte(value)};
  send_plain_reported(site, proto::kCmdDisplay, args);
}

// The text frame shows the first eleven characters; a longer text is sent
// again, whole, in the long-text frame.
void show_text(const char *text) {
  const size_t length = std::strlen(text);
  TextPositions positions = blank_positions();
  std::memcpy(positions.data(), text, length < kTextPositions ? length : kTextPositions);
  send_plain_reported(site::kText7, proto::kCmdText, positions);
  if (length > kTextPositions) send_long_text(site::kLongText7, text, length);
}

// Three positions after the "P". From 1000 on they show the last three digits
// with their leading zeros, so that 1005 reads "005" and not the "  5" of 5.
void show_channel(uint32_t channel) {
  constexpr uint32_t kShown = 1000;
  char digits[4];
  if (channel < kShown)
    std::snprintf(digits, sizeof digits, "%3u", static_cast<unsigned>(channel));
  else
    std::snprintf(digits, sizeof digits, "%03u", static_cast<unsigned>(channel % kShown));
  const uint8_t args[] = {'P', static_cast<uint8_t>(digits[0]), static_cast<uint8_t>(digits[1]),
                          static_cast<uint8_t>(digits[2])};
  // Not reported: a lost channel number is redrawn with the next one.
  send_plain(proto::kCmdText4, args);
}

void show_network(int state) {
  send_display_control(site::kNetworkIcon, proto::kDispNetworkIcon,
                       static_cast<int>(static_cast<unsigned>(state) << kNetworkStateShift));
}

// Type 5 and the types above 7 name no icon; they switch the motion icon off,
// as 7 does, rather than leave a stale one running.
void show_action(int type) {
  if (type < kActionFirstSwitch) {
    send_display_control(site::kActionIcon, proto::kDispMotionIcon, type);
    return;
  }
  send_display_control(site::kActionIcon, proto::kDispMotionEnable,
                       type == kActionMotionOn ? 1 : 0);
}

// The red LED has its own command here, not a bit of the indicator packet.
void red_led(bool on) {
  if (on)
    send_plain_code_reported(site::kRedLedOn, proto::kCmdLed, proto::kLedRed);
  else
    send_plain_code_reported(site::kRedLedOff, proto::kCmdLed, proto::kLedOff);
}

void switch_leds(int on) {
  send_plain_code_reported(site::kLedOnOff, proto::kCmdLed,
                           on != 0 ? proto::kLedOn : proto::kLedOff);
}

// The code's meaning is the controller's business; it is passed on unchanged.
void led_control(int code) {
  send_plain_code_reported(site::kLedPlain, proto::kCmdLed, low_byte(code));
}

void mute(int value) {
  send_plain_code_reported(site::kMutePlain, proto::kCmdMute, low_byte(value));
}

void front_mute(int on) {
  send_plain_code_reported(site::kFrontMute, proto::kCmdMute,
                           on != 0 ? proto::kMuteOn : proto::kMuteOff);
}

void all_segments(int on) {
  send_display_control(site::kAllSegmentsPlain, proto::kDispAllSegments, on);
}

// The seven-segment variant takes the same frame as the VFD.
void segment_all(int on) { send_display_control(site::kSegmentAll, proto::kDispAllSegments, on); }

void display_onoff(int on) { send_display_control(site::kDisplayOnOff, proto::kDispOnOff, on); }

void brightness(int level) {
  send_display_control(site::kBrightness, proto::kDispBrightness, level);
}

// The clock shares the positions of the text, so the text goes first; the
// clock command follows even if the blanking failed.
void show_clock(int value) {
  show_text("");
  send_display_control(site::kClockPlain, proto::kDispClock, value);
}

void cg_ram(int index, const unsigned char *pattern) {
  std::array<uint8_t, 1 + kCgPatternBytes> args{low_byte(index)};
  for (size_t i = 0; i < kCgPatternBytes; ++i) args[1 + i] = pattern[i];
  send_plain_reported(site::kCgRam, proto::kCmdCgRam, args);
}

void fan(int value) {
  send_plain_code_reported(site::kFan, proto::kCmdFan, value < 1 ? proto::kFanOff : proto::kFanOn);
}

void motion_icon(int value) {
  send_display_control(site::kMotionIcon, proto::kDispMotionIcon, value);
}

void motion_enable(int enable) {
  send_display_control(site::kMotionEnable, proto::kDispMotionEnable, enable);
}

void icon_map(int map) { send_display_control(site::kIconMap, proto::kDispIconMap, map); }

void motion_select(int icon) {
  send_display_control(site::kMotionSelect, proto::kDispMotionSelect, icon);
}

void icon_speed(int speed) {
  send_plain_code_reported(site::kIconSpeed, proto::kCmdIconSpeed, low_byte(speed));
}

}  // namespace

const PanelOps plain7_panel = {
    .show_text = show_text,
    .show_channel = show_channel,
    .network_icon = show_network,
    .action_icon = show_action,
    .red_led = red_led,
    .led_onoff = switch_leds,
    .led_control = led_control,
    .mute = mute,
    .front_mute = front_mute,
    .all_segments = all_segments,
    .segment_all = segment_all,
    .display_onoff = display_onoff,
    .brightness = brightness,
    .clock = show_clock,
    .cg_ram = cg_ram,
    .fan = fan,
    .motion_icon = motion_icon,
    .motion_enable = motion_enable,
    .icon_map = icon_map,
    .motion_select = motion_select,
    .icon_speed = icon_speed,
};
