// Key results to key lines, named from front_test's table.
#include "service/key_line.h"

#include <cstdio>

#include "front_test.h"

namespace paneld {

namespace {

constexpr int kNoKey = 254;
// Kinds 7 and 8 report event kinds; with front model 1 their key map is the
// identity, so their codes are the controller's raw codes, which index the
// names' table. Every other case delivers common key codes.
constexpr int kEventKinds[] = {7, 8};
constexpr int kIdentityModel = 1;
constexpr char kUnknown[] = "UNKNOWN";

bool reports_events(int kind) {
  for (int k : kEventKinds)
    if (k == kind) return true;
  return false;
}

const char *side_name(const KeyName &row, bool remote) {
  if (!remote && row.front_name[0] != '\0') return row.front_name;
  return row.name;
}

void name_indexed(int raw, KeyEvent &event) {
  if (raw >= key_name_count) {
    event.code = raw;
    event.name = kUnknown;
    return;
  }
  const KeyName &row = key_names[raw];
  event.code = row.code;
  event.name = side_name(row, event.remote);
}

void name_common(int code, KeyEvent &event) {
  event.code = code;
  event.name = kUnknown;
  for (int i = 0; i < key_name_count; ++i) {
    if (key_names[i].code != code) continue;
    event.name = side_name(key_names[i], event.remote);
    return;
  }
}

}  // namespace

bool key_event_of(int value, int kind, int model, int front_flag, KeyEvent &event) {
  const KeyResult key = unpack_key_result(value);
  const int code = key.code;
  if (code == kNoKey) return false;
  event.press = key.press;
  // Kinds without event kinds say the side in bSetFrontKey.
  event.remote = reports_events(kind) ? key.remote : front_flag == 0;
  if (reports_events(kind) && model == kIdentityModel)
    name_indexed(code, event);
  else
    name_common(code, event);
  return true;
}

// Names are single words on the wire: inner blanks become '_', trailing ones go.
size_t format_key_line(const KeyEvent &event, std::span<char> out) {
  char name[32] = {};
  size_t n = 0;
  for (const char *p = event.name; *p != '\0' && n + 1 < sizeof name; ++p)
    name[n++] = *p == ' ' ? '_' : *p;
  while (n > 0 && name[n - 1] == '_') name[--n] = '\0';
  const int len = std::snprintf(out.data(), out.size(), "key %s %d %s %s\n", name, event.code,
                                event.press ? "press" : "release", event.remote ? "remote" : "front");
  if (len < 0 || static_cast<size_t>(len) >= out.size()) return 0;
  return static_cast<size_t>(len);
}

}  // namespace paneld
