// The key event queue between the receive path and MainGetKey.
#include "keys/keys.h"

uint8_t pending_key;
int32_t key_ready;
uint8_t key_event;

namespace {

// Fixed storage: a ring of kKeyQueueSize events, oldest at `first`.
KeyEvent queue[kKeyQueueSize];
uint32_t first;
uint32_t count;
// Every post counts, so the receive path can tell whether the newest queued
// event is still the one a frame's head posted.
uint32_t posts;
bool newest_queued;

void sync_ready() { key_ready = count > 0 ? 1 : 0; }

// A full queue keeps what it holds: the events delivered stay in the order
// they were posted, and the newest are the ones lost.
void enqueue(uint8_t code, uint8_t kind) {
  ++posts;
  pending_key = code;
  newest_queued = count < kKeyQueueSize;
  if (newest_queued) {
    queue[(first + count) % kKeyQueueSize] = {code, kind};
    ++count;
  }
  sync_ready();
}

void post_press(uint8_t raw, uint8_t kind) {
  key_event = kind;
  enqueue(static_cast<uint8_t>(keys[raw]), kind);
}

// Only kinds 7 and 8 report releases to the application; a release reports
// the code of the last key posted.
void post_release(uint8_t kind) {
  key_event = kind;
  switch (finfo.stb) {
    case 7: case 8: enqueue(pending_key, kind); return;
    default: return;
  }
}

}  // namespace

void post_remote_press(uint8_t raw) { post_press(raw, kEventRemotePress); }
void post_front_press(uint8_t raw) { post_press(raw, kEventFrontPress); }
void post_remote_release() { post_release(kEventRemoteRelease); }
void post_front_release() { post_release(kEventFrontRelease); }

void post_mode_report(uint8_t code) {
  key_event = kEventRemotePress;
  enqueue(code, kEventRemotePress);
}

void post_sleep_transition(uint8_t code) { enqueue(code, key_event); }

void store_pending_code(uint8_t code) { pending_key = code; }

uint32_t key_posts() { return posts; }

bool replace_newest_press(uint32_t posted_at, uint8_t raw) {
  if (posted_at != posts || count == 0 || !newest_queued) return false;
  const uint8_t code = static_cast<uint8_t>(keys[raw]);
  queue[(first + count - 1) % kKeyQueueSize] = {code, kEventRemotePress};
  pending_key = code;
  key_event = kEventRemotePress;
  return true;
}

int queued_key_events() { return static_cast<int>(count); }

KeyEvent take_key_event() {
  if (count == 0) return {kNoKey, key_event};
  const KeyEvent e = queue[first];
  first = (first + 1) % kKeyQueueSize;
  --count;
  sync_ready();
  return e;
}

uint8_t take_pending_key() { return take_key_event().code; }

void clear_key_events() {
  first = 0;
  count = 0;
  newest_queued = false;
  sync_ready();
}
