// The line a key subscriber receives: "key NAME CODE press|release remote|front".
#pragma once

#include <cstddef>
#include <span>

namespace paneld {

struct KeyEvent {
  int code = 0;  // the library's common key code
  const char *name = nullptr;
  bool press = true;
  bool remote = true;
};

// Splits one key result of a board with these facts (frontpanel_board_facts);
// false when it holds no key. `front_flag` is the library's bSetFrontKey, the
// side on boards that report no event kind.
bool key_event_of(int value, unsigned facts, int front_flag, KeyEvent &event);
// Writes the line with its newline; returns its length (0 if it did not fit).
size_t format_key_line(const KeyEvent &event, std::span<char> out);

}  // namespace paneld
