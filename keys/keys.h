// Internal interface of key input: key maps, the parsers, key polling and the
// MAC EEPROM, whose reply comes in among the key frames.
#pragma once

#include <cstdint>
#include <span>
#include <sys/time.h>

#include "front_panel.h"
#include "link/key_events.h"
#include "link/sites.h"

inline constexpr uint8_t kPowerKey = FRONTPANEL_POWER_KEY;
inline constexpr uint32_t kReleaseMarker = 0xFF00;    // kinds 1, 2 table: remote release
inline constexpr uint32_t kPowerOffRequest = 0xFFFF;  // kinds 1, 2 table: power off
inline constexpr int kbd_key_count = 41;

// A raw code through the key map, then into the queue. Inline, so that a
// parser posts a key from inside its loop without a call.
inline void post_key_press(uint8_t raw, uint8_t kind) {
  key_event = kind;
  enqueue_key_event(static_cast<uint8_t>(keys[raw]), kind);
}
inline void post_remote_press(uint8_t raw) { post_key_press(raw, kEventRemotePress); }
inline void post_front_press(uint8_t raw) { post_key_press(raw, kEventFrontPress); }

// MainGetKey waits for the line and pauses while an infrared key is held;
// the key take does neither, and leaves the pace to its caller.
enum class KeyPace : uint8_t { paced, unpaced };

// Runs the board's key frame scanner over gKbdBuf and applies what it finds.
void process_kbdbuf();

// Reads the line once and dispatches what came, as MainGetKey does; a read
// that gives nothing is reported at the caller's sites. False then.
bool read_key_data_reported(Site failed, Site no_data);

// EEPROM read result, filled from the kind-8 EEPROM read reply.
extern uint8_t eeprom_ready;
extern uint8_t eeprom_data[6];
void take_eeprom_reply(std::span<const uint8_t> bytes);

// Process state back to a fresh process's, for reset_front_state.
void reset_key_map();            // keys: all 0, as before init_keys
void reset_apply_state();        // bSetFrontKey, the head's post
void reset_eeprom_state();       // the EEPROM result
void reset_sync_status_state();  // backup_key, end_flag
