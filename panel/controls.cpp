// Display controls: all segments, on and off, brightness, the clock, the
// character-generator memory, the fan and the version line.
#include <cstdio>

#include "panel/panel.h"

void vfd_all_display(int on) {
  if (const auto op = panel_ops().all_segments) op(on);
}

void SSegment_all_display(int on) {
  if (const auto op = panel_ops().segment_all) op(on);
}

void vfd_onoff(int on) {
  if (const auto op = panel_ops().display_onoff) op(on);
}

void vfd_brightness_control(int level) {
  if (const auto op = panel_ops().brightness) op(level);
}

void display_clock(int value) {
  if (const auto op = panel_ops().clock) op(value);
}

void vfd_cg_ram_save(int index, const unsigned char *pattern) {
  if (reject_null(pattern, site::kCgRamNull)) return;
  if (const auto op = panel_ops().cg_ram) op(index, pattern);
}

void fan_control(int value) {
  if (const auto op = panel_ops().fan) op(value);
}

void VYFront_version() { std::printf("%s %d\n", site::kVersionLine.op, site::kVersionLine.number); }
