// Display controls: all segments, on and off, brightness, the clock, the
// character-generator memory, the fan and the version line.
#include <cstdio>

#include "panel/panel.h"

void vfd_all_display(int on) { call_panel(&PanelOps::all_segments, on); }

void SSegment_all_display(int on) { call_panel(&PanelOps::segment_all, on); }

void vfd_onoff(int on) { call_panel(&PanelOps::display_onoff, on); }

void vfd_brightness_control(int level) { call_panel(&PanelOps::brightness, level); }

void display_clock(int value) { call_panel(&PanelOps::clock, value); }

void vfd_cg_ram_save(int index, const unsigned char *pattern) {
  if (reject_null(pattern, site::kCgRamNull)) return;
  if (const auto op = panel_ops().cg_ram) op(index, pattern);
}

void fan_control(int value) { call_panel(&PanelOps::fan, value); }

void VYFront_version() {
  std::printf("%s %d\n", op_name(site_op(site::kVersionLine)), site_number(site::kVersionLine));
}
