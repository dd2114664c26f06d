// Internal interface of key input: pending event, parsers, key codes.
#pragma once

#include <cstdint>
#include <sys/time.h>

#include "front_panel.h"

inline constexpr uint8_t kNoKey = 254;
inline constexpr uint8_t kPowerKey = 241;
inline constexpr uint32_t kReleaseMarker = 0xFF00;   // kinds 1, 2 table: remote release
inline constexpr uint32_t kPowerOffRequest = 0xFFFF;  // kinds 1, 2 table: power off
inline constexpr uint8_t kSleepRequest = 48;          // also posted on entering sleep
inline constexpr uint8_t kWakeRequest = 49;           // also posted on leaving sleep
inline constexpr uint8_t kReportSleep = 56;           // kinds 7, 8: box went to sleep
inline constexpr uint8_t kReportNormal = 57;          // kinds 7, 8: box back to normal
inline constexpr int kbd_key_count = 41;

// Event kinds of key_event.
inline constexpr uint8_t kEventRemotePress = 1;
inline constexpr uint8_t kEventFrontPress = 2;
inline constexpr uint8_t kEventRemoteRelease = 0xF1;
inline constexpr uint8_t kEventFrontRelease = 0xF2;

// Pending key event: one slot, a later post overwrites.
extern uint8_t pending_key;
extern int32_t key_ready;
extern uint8_t key_event;

void post_remote_press(uint8_t raw);
void post_front_press(uint8_t raw);
void post_remote_release();
void post_front_release();
uint8_t take_pending_key();

// Parsers over gKbdBuf.
void process_kbdbuf();
void process_kbdbuf_zb70();
void process_kbdbuf_stb34();
void process_kbdbuf_stb7();
void process_kbdbuf_zb40();

// EEPROM read result, filled by the kind-8 parser.
extern uint8_t eeprom_ready;
extern uint8_t eeprom_data[6];

extern struct timeval ir_key_time;
