// Internal interface of key input: key codes, the key event queue, the parsers.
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

// Key events wait here, in the order they were posted, until MainGetKey
// takes them. The globals keep their meaning: pending_key the code last
// stored or posted, key_event the kind of the last post, key_ready 1 while
// an event is queued.
struct KeyEvent {
  uint8_t code;
  uint8_t kind;  // a key_event value
};
inline constexpr uint32_t kKeyQueueSize = 32;

extern uint8_t pending_key;
extern int32_t key_ready;
extern uint8_t key_event;

void post_remote_press(uint8_t raw);
void post_front_press(uint8_t raw);
void post_remote_release();
void post_front_release();
// The controller's own report of a mode change: a code that bypasses keys.
void post_mode_report(uint8_t code);
// set_sleep_mode on kinds 1 to 6: the code as is, key_event unchanged.
void post_sleep_transition(uint8_t code);
// A status head keeps its code for the status frame behind it.
void store_pending_code(uint8_t code);
// Posts made so far; with replace_newest_press a frame whose head already
// posted can give its one event instead of a second.
uint32_t key_posts();
bool replace_newest_press(uint32_t posted_at, uint8_t raw);
int queued_key_events();
// The oldest event; {kNoKey, key_event} when none is queued.
KeyEvent take_key_event();
uint8_t take_pending_key();
void clear_key_events();

// Runs the board's key frame scanner over gKbdBuf and applies what it finds.
void process_kbdbuf();

// EEPROM read result, filled from the kind-8 EEPROM read reply.
extern uint8_t eeprom_ready;
extern uint8_t eeprom_data[6];

// Process state back to a fresh process's, for reset_front_state.
void reset_key_map();            // keys: all 0, as before init_keys
void reset_key_events();         // the queue, its post count, pending_key, key_ready, key_event
void reset_apply_state();        // bSetFrontKey, EEPROM result, the head's post
void reset_sync_status_state();  // backup_key, end_flag
