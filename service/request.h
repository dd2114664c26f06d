// front_paneld's request language: one line in, one parsed request out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace paneld {

// Longest request line, newline excluded; longer lines are refused whole.
inline constexpr size_t kLineMax = 256;
// Longest display text a client may hold; the displays show far fewer.
inline constexpr size_t kTextMax = 63;
inline constexpr int kPriorityMax = 255;
inline constexpr int kByteMax = 255;

enum class Verb : uint8_t {
  Text,
  Clear,
  Led,
  Icon,
  Brightness,
  Display,
  ClockSync,
  Sleep,
  Wake,
  PowerOff,
  Keys,
  State,
  Version,
};

enum class Icon : uint8_t { Network, Timer, Green, Red, Mute, Motion };
inline constexpr size_t kIconCount = 6;

struct Request {
  Verb verb = Verb::State;
  Icon icon = Icon::Network;
  bool on = false;
  int number = 0;     // priority, LED code or brightness; -1: clear this client's own text
  bool keep = false;  // the text outlives the connection
  char text[kTextMax + 1] = {};
};

// The reason word of an "err" reply; Ok when the line parsed.
enum class Refusal : uint8_t { Ok, Empty, Unknown, Arguments, Quote, Text };

const char *refusal_word(Refusal refusal);
const char *icon_name(Icon icon);

// Parses one line (no newline). Never reads outside `line`.
Refusal parse_request(std::span<const char> line, Request &request);

}  // namespace paneld
