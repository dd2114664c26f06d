// The keyboard of the live view: which key presses which panel key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "keys.h"

namespace sim {

struct KeyAction {
  enum class Type { PanelKey, ModeReport, Quit };
  Type type = Type::PanelKey;
  Source source = Source::Remote;
  const char *key = "";
  Mode mode = Mode::Normal;
};

// Turns what the terminal sent (arrows and page keys arrive as escape
// sequences) into actions; unbound keys are dropped.
std::vector<KeyAction> read_keyboard(const uint8_t *data, size_t size);
// The bindings, for --help and the view's foot.
std::string keyboard_help();
std::string keyboard_summary();

}  // namespace sim
