// Key scripts: what to press on the panel and when.
//
//   # a comment
//   wait 500ms              pause (500, 500ms, 1.5s)
//   remote OK               press, hold 100 ms, release (remote OK 300ms: hold 300 ms)
//   front MENU              the same on the panel's own buttons
//   remote press CH_UP      press only; "remote release CH_UP" releases
//   remote 0x2A             a raw code instead of a name
//   mode sleep              the controller's mode report: sleep, normal or off
//   raw 11 05 01 0A 21      bytes written as they are, in one write
//   expect "-VFD TEST-" 15s wait until the display shows the text (fails after 15 s)
//   quit                    end the command and the simulator
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "board.h"
#include "bytes.h"
#include "keys.h"

namespace sim {

enum class StepType { Wait, Key, Tap, Mode, Raw, Expect, Quit };

struct Step {
  StepType type = StepType::Wait;
  int line = 0;
  int ms = 0;  // wait, tap hold, expect time-out
  Source source = Source::Remote;
  bool press = true;
  uint8_t raw = 0;
  std::string key;  // as written
  Mode mode = Mode::Normal;
  Bytes bytes;
  std::string text;
};

struct Script {
  std::string name;
  std::vector<Step> steps;
};

inline constexpr int kDefaultHoldMs = 100;
inline constexpr int kDefaultExpectMs = 15000;

// On error, nullopt and `error` reads "FILE:LINE: what is wrong".
std::optional<Script> parse_script(std::istream &in, const std::string &name, const Board &board,
                                   std::string &error);
std::optional<Script> load_script(const std::string &path, const Board &board, std::string &error);
// "500", "500ms", "1.5s" -> milliseconds.
std::optional<int> parse_duration(const std::string &text);
std::string describe_step(const Step &step);

}  // namespace sim
