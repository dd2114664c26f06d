// The board kinds the simulator can play: what each speaks on its wire and
// what its display looks like.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sim {

// The four frame dialects of the serial line, and the infrared driver.
enum class Dialect {
  Plain7,   // kind 7: plain frames, additive checksum on every length
  Plain34,  // kinds 3, 4: plain frames, checksum on some lengths only
  Sync,     // kinds 1, 2, 8: 0xAA 0x20 / 0xAA 0xDF frames, XOR check byte
  Ir,       // kinds 5, 6 with front model 1: 4-byte records of the IR driver
  None,     // kinds 5, 6 with front model 2: a serial line nothing is sent on
};

enum class DisplayStyle {
  Vfd11,         // kind 7: 11 positions, characters as they are
  Vfd4,          // kinds 3, 4: 4 positions
  Coded11,       // kinds 1, 2: 11 positions, character minus 0x10
  SevenSegment,  // kind 8: 5 seven-segment digits
  None,          // kinds 5, 6
};

enum class Direction { ToPanel, FromPanel };

struct Board {
  int kind = 7;
  int model = 1;

  Dialect dialect() const;
  DisplayStyle display() const;
  int positions() const;
  bool uses_ir() const { return dialect() == Dialect::Ir; }
  bool has_mode_reports() const;
  // "ZB50 (kind 7, front model 1)"
  std::string title() const;
  // Line settings the library gives this kind, as "9600 8O1".
  const char *expected_line() const;
};

// "ZB50", "ZB70", "ZB72K", "ZB52S_S" (front_test's names) or a kind 1 to 8.
std::optional<int> parse_board_kind(std::string_view text);
const char *board_name(int kind);

}  // namespace sim
