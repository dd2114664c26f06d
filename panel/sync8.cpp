// The panel of kind 8: synchronised frames, a five-digit seven-segment
// display, and the LED, mute, segment and clock controls of its control group.
#include <array>
#include <cstdio>
#include <cstring>

#include "panel/panel.h"
#include "panel/segment_font.h"

namespace {

constexpr size_t kPositions = 5;

// The text and LED payloads are logged on the console, one line per byte,
// so that a panel showing the wrong segments can be told from a wrong frame.
void print_payload(std::span<const uint8_t> payload) {
  for (size_t i = 0; i < payload.size(); ++i)
    std::printf("DATA:: buf[%d]= 0x%x\n", static_cast<int>(i), static_cast<unsigned>(payload[i]));
}

// A control of kGroupControl8: a selector and its value.
void send_control8(Site site, uint8_t selector, int value) {
  const uint8_t payload[] = {selector, low_byte(value)};
  send_sync_reported(site, proto::kGroupControl8, payload);
}

void show_text(const char *text) {
  std::array<uint8_t, kPositions> patterns;
  patterns.fill(kSegmentsDark);
  const size_t length = strnlen(text, kPositions);
  for (size_t i = 0; i < length; ++i)
    patterns[i] = segment_pattern(static_cast<unsigned char>(text[i]));
  print_payload(patterns);
  send_sync_reported(site::kText8, proto::kGroupText8, patterns);
}

// The code's meaning is the controller's business; it is passed on unchanged.
void led_control(int code) {
  const uint8_t payload[] = {proto::kCtlLed, low_byte(code)};
  print_payload(payload);
  send_sync_reported(site::kLedSync, proto::kGroupControl8, payload);
}

void mute(int value) { send_control8(site::kMuteSync, proto::kCtlMute, value); }

void all_segments(int on) { send_control8(site::kAllSegmentsSync, proto::kCtlAllSegments, on); }

void show_clock(int value) { send_control8(site::kClockSync, proto::kCtlClock, value); }

}  // namespace

const PanelOps sync8_panel = {
    .show_text = show_text,
    .led_control = led_control,
    .mute = mute,
    .all_segments = all_segments,
    .clock = show_clock,
};
