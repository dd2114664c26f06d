#include "link/key_events.h"

#include "link/board.h"

uint8_t pending_key;
int32_t key_ready;
uint8_t key_event;

KeyEventRing key_ring;

namespace {

void sync_ready() { key_ready = key_ring.count > 0 ? 1 : 0; }

// Only kinds 7 and 8 report releases to the application; a release reports
// the code of the last key posted.
void post_release(uint8_t kind) {
  key_event = kind;
  if (traits().events_carry_kind) enqueue_key_event(pending_key, kind);
}

}  // namespace

void post_remote_release() { post_release(kEventRemoteRelease); }
void post_front_release() { post_release(kEventFrontRelease); }

void post_mode_report(uint8_t code) {
  key_event = kEventRemotePress;
  enqueue_key_event(code, kEventRemotePress);
}

void post_sleep_transition(uint8_t code) { enqueue_key_event(code, key_event); }

void store_pending_code(uint8_t code) { pending_key = code; }

uint32_t key_posts() { return key_ring.posts; }

bool replace_newest_press(uint32_t posted_at, uint8_t code) {
  KeyEventRing &r = key_ring;
  if (posted_at != r.posts || r.count == 0 || !r.newest_queued) return false;
  r.events[(r.first + r.count - 1) & kKeyQueueMask] = {code, kEventRemotePress};
  pending_key = code;
  key_event = kEventRemotePress;
  return true;
}

int queued_key_events() { return static_cast<int>(key_ring.count); }

KeyEvent take_key_event() {
  KeyEventRing &r = key_ring;
  if (r.count == 0) return {kNoKey, key_event};
  const KeyEvent e = r.events[r.first];
  r.first = (r.first + 1) & kKeyQueueMask;
  --r.count;
  sync_ready();
  return e;
}

uint8_t take_pending_key() { return take_key_event().code; }

void clear_key_events() {
  key_ring.first = 0;
  key_ring.count = 0;
  key_ring.newest_queued = false;
  sync_ready();
}

// clear_key_events keeps the post count, which a frame's head may still be
// comparing against; a fresh process starts it at zero.
void reset_key_events() {
  key_ring = {};
  pending_key = 0;
  key_ready = 0;
  key_event = 0;
}
