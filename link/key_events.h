// The key event queue between the receive path and MainGetKey. Every event
// waits here, in the order it was posted; the key parsers, the controller's
// mode reports and the sleep transitions of kinds 1 to 6 all post to it.
// The globals keep their meaning: pending_key the code last stored or
// posted, key_event the kind of the last post, key_ready 1 while an event is
// queued.
#pragma once

#include <cstdint>

#include "front_panel.h"

inline constexpr uint8_t kNoKey = FRONTPANEL_NO_KEY;
inline constexpr uint8_t kSleepRequest = FRONTPANEL_SLEEP_REQUEST;  // also posted on entering sleep
inline constexpr uint8_t kWakeRequest = FRONTPANEL_WAKE_REQUEST;    // also posted on leaving sleep
inline constexpr uint8_t kReportSleep = FRONTPANEL_REPORT_SLEEP;    // kinds 7, 8: box went to sleep
inline constexpr uint8_t kReportNormal =
    FRONTPANEL_REPORT_NORMAL;  // kinds 7, 8: box back to normal

// Event kinds of key_event.
inline constexpr uint8_t kEventRemotePress = FRONTPANEL_EVENT_REMOTE_PRESS;
inline constexpr uint8_t kEventFrontPress = FRONTPANEL_EVENT_FRONT_PRESS;
inline constexpr uint8_t kEventRemoteRelease = FRONTPANEL_EVENT_REMOTE_RELEASE;
inline constexpr uint8_t kEventFrontRelease = FRONTPANEL_EVENT_FRONT_RELEASE;

struct KeyEvent {
  uint8_t code;
  uint8_t kind;  // a key_event value
};
inline constexpr uint32_t kKeyQueueSize = 32;
// A power of two, so that a position in the ring is a mask, not a division.
static_assert((kKeyQueueSize & (kKeyQueueSize - 1)) == 0);
inline constexpr uint32_t kKeyQueueMask = kKeyQueueSize - 1;

extern uint8_t pending_key;
extern int32_t key_ready;
extern uint8_t key_event;

struct KeyEventRing {
  KeyEvent events[kKeyQueueSize];
  uint32_t first;  // the oldest event
  uint32_t count;
  // Every post counts, so the receive path can tell whether the newest queued
  // event is still the one a frame's head posted.
  uint32_t posts;
  bool newest_queued;
};
extern KeyEventRing key_ring;

// A full queue keeps what it holds: the events delivered stay in the order
// they were posted, and the newest are the ones lost. Inline, so that a key
// parser posts from inside its loop without a call.
inline void enqueue_key_event(uint8_t code, uint8_t kind) {
  KeyEventRing &r = key_ring;
  ++r.posts;
  pending_key = code;
  r.newest_queued = r.count < kKeyQueueSize;
  if (r.newest_queued) {
    r.events[(r.first + r.count) & kKeyQueueMask] = {code, kind};
    ++r.count;
  }
  key_ready = 1;  // a full queue still holds events
}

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
bool replace_newest_press(uint32_t posted_at, uint8_t code);
int queued_key_events();
// The oldest event; {kNoKey, key_event} when none is queued.
KeyEvent take_key_event();
uint8_t take_pending_key();
void clear_key_events();
// The queue, its post count, pending_key, key_ready and key_event as in a
// fresh process, for reset_front_state.
void reset_key_events();
