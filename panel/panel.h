// Internal interface of panel output: the operations that differ by frame
// family, one table per family, and the small frame builders they share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "link/link.h"
#include "link/protocol.h"
#include "link/report.h"

// What a family does for each panel operation. A null entry: the family has
// nothing of its own there, and the public operation does what it does for
// every family (often nothing, sometimes a refusal, sometimes a frame the
// writer refuses for the families that do not speak it).
struct PanelOps {
  void (*show_text)(const char *text) = nullptr;
  void (*show_channel)(uint32_t channel) = nullptr;
  void (*network_icon)(int state) = nullptr;
  void (*action_icon)(int type) = nullptr;
  void (*red_led)(bool on) = nullptr;
  void (*led_onoff)(int on) = nullptr;
  void (*led_control)(int code) = nullptr;
  void (*mute)(int value) = nullptr;
  void (*front_mute)(int on) = nullptr;
  void (*all_segments)(int on) = nullptr;
  void (*segment_all)(int on) = nullptr;
  void (*display_onoff)(int on) = nullptr;
  void (*brightness)(int level) = nullptr;
  void (*clock)(int value) = nullptr;
  void (*cg_ram)(int index, const unsigned char *pattern) = nullptr;
  void (*fan)(int value) = nullptr;
  void (*motion_icon)(int value) = nullptr;
  void (*motion_enable)(int enable) = nullptr;
  void (*icon_map)(int map) = nullptr;
  void (*motion_select)(int icon) = nullptr;
  void (*icon_speed)(int speed) = nullptr;
};

extern const PanelOps plain34_panel;
extern const PanelOps plain7_panel;
extern const PanelOps sync12_panel;
extern const PanelOps sync8_panel;

// The table of the board's family.
const PanelOps &panel_ops();

// Calls the family's entry, if it has one. One caller for the many
// operations that take one int keeps each of them a jump.
void call_panel(void (*PanelOps::*entry)(int), int value);
// led_timer_packet as in a fresh process, for reset_front_state.
void reset_indicator_state();
