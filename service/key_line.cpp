// Key results to key lines, named from front_test's table.
#include "service/key_line.h"

#include <cstdio>

#include "front_panel.h"
#include "front_test.h"

namespace paneld {

namespace {

constexpr char kUnknown[] = "UNKNOWN";

const char *side_name(const KeyName &row, bool remote) {
  if (!remote && row.front_name()[0] != '\0') return row.front_name();
  return row.name();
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

// A board's raw codes index the names' table; common key codes are looked up in it.
bool key_event_of(int value, unsigned facts, int front_flag, KeyEvent &event) {
  const KeyResult key = unpack_key_result(value);
  const int code = key.code;
  if (value < 0 || code == FRONTPANEL_NO_KEY) return false;
  event.press = key.press;
  // Boards without event kinds say the side in bSetFrontKey.
  const bool events = (facts & FRONTPANEL_EVENT_KINDS) != 0;
  event.remote = events ? key.remote : front_flag == 0;
  if (events && (facts & FRONTPANEL_RAW_CODES) != 0)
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
  const int len =
      std::snprintf(out.data(), out.size(), "key %s %d %s %s\n", name, event.code,
                    event.press ? "press" : "release", event.remote ? "remote" : "front");
  if (len < 0 || static_cast<size_t>(len) >= out.size()) return 0;
  return static_cast<size_t>(len);
}

}  // namespace paneld
