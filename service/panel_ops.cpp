/*
 * Turns parsed requests into calls on the panel library and records what was sent in the caller's
 * PanelState. show_text and apply_to_panel pair each library call with an update of that record,
 * the clock aside; replay_state sends the record again without changing it, and format_state
 * prints it as one line. A new setting that must outlast a lost line has to be sent, recorded and
 * replayed.
 */
#include "service/panel_ops.h"

#include <cstdio>
#include <cstring>

#include "front_panel.h"

namespace paneld {

namespace {

constexpr int kSleep = 1;
constexpr int kWake = 0;
// Code 0x83 of the two power-off codes; the other (0x84) is left to tools
// that know what their controller makes of it.
constexpr int kPowerOffMode = 0;
constexpr int kClockOffset = 0;
constexpr int kKeepSeconds = 0;

void switch_icon(Icon icon, bool on) {
  switch (icon) {
    case Icon::Network: network_icon(on ? 1 : 0); return;
    case Icon::Timer: on ? set_timer_display_on() : set_timer_display_off(); return;
    case Icon::Green: on ? set_green_led_on() : set_green_led_off(); return;
    case Icon::Red: on ? set_red_led_on() : set_red_led_off(); return;
    case Icon::Mute: front_mute_control(on ? 1 : 0); return;
    case Icon::Motion: vfd_motion_icon_enable(on ? 1 : 0); return;
  }
}

// Red is 3 in Icon, so its bit is 1 << 3 = 8; icon_list and replay_state test the same bits by
// index. A uint8_t has room for eight icons.
uint8_t icon_bit(Icon icon) { return static_cast<uint8_t>(1u << static_cast<unsigned>(icon)); }

const char *power_word(Power power) {
  switch (power) {
    case Power::Awake: return "awake";
    case Power::Asleep: return "asleep";
    case Power::Off: return "off";
  }
  return "awake";
}

// The text with " and \ escaped, as a request would quote it.
size_t quote(const char *text, char *out, size_t room) {
  // The loop goes on only with room for an escaped pair and the NUL, so an escape is never cut in
  // half.
  size_t n = 0;
  for (const char *p = text; *p != '\0' && n + 2 < room; ++p) {
    if (*p == '"' || *p == '\\') out[n++] = '\\';
    out[n++] = *p;
  }
  out[n] = '\0';
  return n;
}

size_t icon_list(uint8_t icons, char *out, size_t room) {
  size_t n = 0;
  out[0] = '\0';
  for (size_t i = 0; i < kIconCount; ++i) {
    if ((icons & (1u << i)) == 0) continue;
    const int w =
        std::snprintf(out + n, room - n, "%s%s", n > 0 ? "," : "", icon_name(static_cast<Icon>(i)));
    if (w < 0 || static_cast<size_t>(w) >= room - n) break;
    n += static_cast<size_t>(w);
  }
  if (n == 0) std::snprintf(out, room, "-");
  return n;
}

}  // namespace

void show_text(const char *text, PanelState &state) {
  // The panel gets the copy, cut to kTextMax characters, so a replay shows the same text. `text`
  // must not point into state.text: snprintf's source and target may not overlap.
  std::snprintf(state.text, sizeof state.text, "%s", text);
  set_display(state.text);
}

void apply_to_panel(const Request &r, PanelState &state) {
  switch (r.verb) {
    case Verb::Led:
      front_led_control(r.number);
      state.led = r.number;
      return;
    case Verb::Brightness:
      vfd_brightness_control(r.number);
      state.brightness = r.number;
      return;
    case Verb::Display:
      vfd_onoff(r.on ? 1 : 0);
      state.display_on = r.on;
      return;
    // Nothing is recorded, so a replay does not set the clock.
    case Verb::ClockSync: set_date_time(kClockOffset, kKeepSeconds); return;
    case Verb::Sleep:
      set_sleep_mode(kSleep);
      state.power = Power::Asleep;
      return;
    case Verb::Wake:
      set_sleep_mode(kWake);
      state.power = Power::Awake;
      return;
    case Verb::PowerOff:
      power_off(kPowerOffMode);
      state.power = Power::Off;
      return;
    case Verb::Icon:
      switch_icon(r.icon, r.on);
      if (r.on)
        state.icons |= icon_bit(r.icon);
      else
        state.icons &= static_cast<uint8_t>(~icon_bit(r.icon));
      return;
    default: return;
  }
}

void replay_state(const PanelState &state) {
  set_display(state.text);
  // -1 means no request has set it yet, so nothing is sent.
  if (state.led >= 0) front_led_control(state.led);
  if (state.brightness >= 0) vfd_brightness_control(state.brightness);
  if (!state.display_on) vfd_onoff(0);
  for (size_t i = 0; i < kIconCount; ++i)
    if ((state.icons & (1u << i)) != 0) switch_icon(static_cast<Icon>(i), true);
  if (state.power == Power::Asleep) set_sleep_mode(kSleep);
}

size_t format_state(const PanelState &state, std::span<char> out) {
  // 63 characters, all escaped, take 126 bytes and a NUL, which fits in these 128.
  char text[2 * kTextMax + 2];
  char icons[64];
  quote(state.text, text, sizeof text);
  icon_list(state.icons, icons, sizeof icons);
  const int n = std::snprintf(
      out.data(), out.size(), "text=\"%s\" led=%d icons=%s brightness=%d display=%s power=%s", text,
      state.led, icons, state.brightness, state.display_on ? "on" : "off", power_word(state.power));
  if (n < 0) return 0;
  // snprintf returns the length it wanted: with 100 bytes of room and 120 wanted, 99 stand before
  // the NUL.
  return static_cast<size_t>(n) < out.size() ? static_cast<size_t>(n) : out.size() - 1;
}

}  // namespace paneld
