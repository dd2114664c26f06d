// front_test, last stage: name every key, echo it, and toggle sleep on power.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "front_panel.h"
#include "front_test.h"

namespace {

constexpr int kNamingKind = 7;  // only kind 7's codes index key_names
constexpr int kNoKey = 254;
constexpr int kPowerKey = 241;
constexpr size_t kTextSize = 64;

// The infrared driver is polled without a wait; the loop must not spin on it.
constexpr char kInfraredPath[] = "/dev/ir";
constexpr useconds_t kInfraredIdleUs = 20000;

}  // namespace


int get_key_event(KeyCallback callback) {
  const auto [code, pressed, remote] = unpack_key_result(MainGetKey());
  if (test_stb != kNamingKind || code >= key_name_count) return pressed ? code : kNoKey;
  const KeyName &row = key_names[code];
  const char *name = remote ? row.name : row.front_name;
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

bool on_infrared() { return finfo.path != nullptr && std::strcmp(finfo.path, kInfraredPath) == 0; }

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
