// The ring behind the key event queue of keys/keys.h. Its append is inline
// so that the applier posts a key from inside a dialect's loop without a
// call; keys/events.cpp owns the storage and everything else about it.
#pragma once

#include <cstdint>

#include "keys/keys.h"

// A power of two, so that a position in the ring is a mask, not a division.
static_assert((kKeyQueueSize & (kKeyQueueSize - 1)) == 0);
inline constexpr uint32_t kKeyQueueMask = kKeyQueueSize - 1;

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
// they were posted, and the newest are the ones lost.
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

inline void post_key_press(uint8_t raw, uint8_t kind) {
  key_event = kind;
  enqueue_key_event(static_cast<uint8_t>(keys[raw]), kind);
}
