// The pending key event: one slot between the parsers and MainGetKey.
#include "keys/keys.h"

uint8_t pending_key;
int32_t key_ready;
uint8_t key_event;

namespace {

void post_press(uint8_t raw, uint8_t event) {
  pending_key = static_cast<uint8_t>(keys[raw]);
  key_ready = 1;
  key_event = event;
}

// Only kinds 7 and 8 report releases to the application.
void post_release(uint8_t event) {
  switch (finfo.stb) {
    case 7: case 8: key_ready = 1; break;
    default: break;
  }
  key_event = event;
}

}  // namespace

void post_remote_press(uint8_t raw) { post_press(raw, kEventRemotePress); }
void post_front_press(uint8_t raw) { post_press(raw, kEventFrontPress); }
void post_remote_release() { post_release(kEventRemoteRelease); }
void post_front_release() { post_release(kEventFrontRelease); }

uint8_t take_pending_key() {
  if (key_ready != 1) return kNoKey;
  key_ready = 0;
  return pending_key;
}
