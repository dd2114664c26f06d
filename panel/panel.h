// Internal interface of panel output: the operations that differ by frame
// family, one table per family, and the small frame builders they share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "link/link.h"
#include "link/protocol.h"
#include "link/report.h"

// Kind 7: a display control, a sub-command of kCmdDisplay and its value.
inline void send_display_control(Site site, uint8_t sub, int value) {
  const uint8_t args[] = {sub, low_byte(value)};
  send_plain_reported(site, proto::kCmdDisplay, args);
}

// Kind 8 logs its text and LED payloads on the console, one line per byte,
// so that a panel showing the wrong segments can be told from a wrong frame.
inline void print_payload(std::span<const uint8_t> payload) {
  for (size_t i = 0; i < payload.size(); ++i)
    std::printf("DATA:: buf[%d]= 0x%x\n", static_cast<int>(i), static_cast<unsigned>(payload[i]));
}

// Kind 8: a control of kGroupControl8, a selector and its value.
inline void send_control8(Site site, uint8_t selector, int value) {
  const uint8_t payload[] = {selector, low_byte(value)};
  send_sync_reported(site, proto::kGroupControl8, payload);
}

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
