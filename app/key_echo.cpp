// front_test, last stage: name every key, echo it, and toggle sleep on power.
#include <unistd.h>

#include <cstdio>

#include "front_panel.h"
#include "front_test.h"

namespace {

constexpr int kNoKey = FRONTPANEL_NO_KEY;
constexpr int kPowerKey = FRONTPANEL_POWER_KEY;
constexpr size_t kTextSize = 64;

// The infrared driver is polled without a wait; the loop must not spin on it.
constexpr useconds_t kInfraredIdleUs = 20000;

unsigned board_facts() { return frontpanel_board_facts(finfo.model, test_stb); }

// The boards whose results carry event kinds deliver the controller's codes,
// which index key_names; of front_test's models that is ZB50 alone.
bool names_keys() { return (board_facts() & FRONTPANEL_EVENT_KINDS) != 0; }

}  // namespace


int get_key_event(KeyCallback callback) {
  const auto [code, pressed, remote] = unpack_key_result(MainGetKey());
  if (!names_keys() || code >= key_name_count) return pressed ? code : kNoKey;
  const KeyName &row = key_names[code];
  const char *name = remote ? row.name() : row.front_name();
  if (!pressed) {
    if (callback != nullptr) callback(code, 0, name);
    return kNoKey;
  }
  if (callback != nullptr) callback(code, 1, name);
  return row.code;
}

int show_key(int code, int pressed, const char *name) {
  char text[kTextSize] = {};
  const char *action = pressed == 1 ? "Pressed" : "Released";
  std::snprintf(text, sizeof text, "0x%02X %s %s", code, name, action);
  std::printf("GOT KEY: %s\n", text);
  std::snprintf(text, sizeof text, "0x%02X %s", code, name);
  set_display(text);
  return 0;
}

namespace {

bool on_infrared() {
  return (frontpanel_board_facts(finfo.model, finfo.stb) & FRONTPANEL_INFRARED) != 0;
}

}  // namespace

int key_loop_step(bool &sleeping) {
  const int key = get_key_event(show_key);
  if (key == kPowerKey) {
    set_sleep_mode(sleeping ? 0 : 1);
    sleeping = !sleeping;
  } else if (key == kNoKey && on_infrared()) {
    usleep(kInfraredIdleUs);
  }
  return key;
}

void key_loop() {
  bool sleeping = false;
  for (;;) key_loop_step(sleeping);
}
