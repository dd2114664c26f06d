// A board's key results as strokes of held keys: press, repeat while held,
// release. Boards differ in what they tell: kinds with event kinds report
// releases, and a press of the key that is down is it being held; the
// infrared driver repeats a held key and says when no key is held any more;
// the other kinds tell a press alone. There a release follows each press at
// once, so no reader waits for a release that never comes.
#pragma once

#include <cstddef>
#include <span>

#include "service/key_line.h"

namespace paneld {

enum class Stroke : unsigned char { Press, Repeat, Release };

struct KeyStroke {
  int code = 0;  // common key code
  bool remote = true;
  Stroke stroke = Stroke::Press;
  int count = 0;  // 0 on a press, then 1, 2, ... while held
};

// All zero while nothing is held: no room in the program file.
struct HeldKey {
  bool down = false;
  int code = 0;
  bool remote = false;
  int count = 0;
};

// At most a release of the key left down, the press, and its release.
inline constexpr size_t kStrokesMax = 3;

// The strokes one key event makes on a board with these facts
// (frontpanel_board_facts); returns how many it wrote.
size_t strokes_of(const KeyEvent &event, unsigned facts, HeldKey &held,
                  std::span<KeyStroke, kStrokesMax> out);
// After a turn of the panel's keys: `line_holds` is whether the line still
// holds a key (the infrared driver's bPressKey). The release of a key that
// was held, or nothing.
size_t strokes_after_turn(bool line_holds, unsigned facts, HeldKey &held,
                          std::span<KeyStroke, kStrokesMax> out);

}  // namespace paneld
