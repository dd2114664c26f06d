/*
 * Answers questions about a board from one table row per kind. The front model changes only the
 * infrared kinds, whose dialect becomes None with model 2, so callers ask dialect() and not the
 * table.
 */
#include "board.h"

#include "bytes.h"
#include "wire.h"

namespace sim {

namespace {

struct KindInfo {
  int kind;
  const char *name;  // front_test's model name, or "" for kinds it cannot choose
  Dialect dialect;
  DisplayStyle display;
  int positions;
  const char *line;
};

constexpr KindInfo kKinds[] = {
    {1, "ZB72K", Dialect::Sync, DisplayStyle::Coded11, 11, "19200 8N2"},
    {2, "ZB70", Dialect::Sync, DisplayStyle::Coded11, 11, "19200 8N2"},
    {3, "", Dialect::Plain34, DisplayStyle::Vfd4, 4, "9600 8O1"},
    {4, "", Dialect::Plain34, DisplayStyle::Vfd4, 4, "9600 8O1"},
    {5, "ZB52S_S", Dialect::Ir, DisplayStyle::None, 0, "-"},
    {6, "", Dialect::Ir, DisplayStyle::None, 0, "-"},
    {7, "ZB50", Dialect::Plain7, DisplayStyle::Vfd11, 11, "9600 8O1"},
    {8, "", Dialect::Sync, DisplayStyle::SevenSegment, 5, "19200 8N1"},
};

const KindInfo &info(int kind) {
  for (const auto &k : kKinds)
    if (k.kind == kind) return k;
  // An unlisted kind is treated as kind 7, the row at index 6. Reordering the rows changes this
  // fallback.
  return kKinds[6];
}

}  // namespace

Dialect Board::dialect() const {
  Dialect d = info(kind).dialect;
  // With front model 2 the infrared kinds are given the serial line, on
  // which the library has nothing to say to them.
  if (d == Dialect::Ir && model == 2) return Dialect::None;
  return d;
}

DisplayStyle Board::display() const { return info(kind).display; }
int Board::positions() const { return info(kind).positions; }

bool Board::has_mode_reports() const { return kind == 3 || kind == 4 || kind == 7 || kind == 8; }

std::string Board::title() const {
  const char *name = info(kind).name;
  // Without a name the brackets go too: kind 3 gives "kind 3, front model 1".
  return printf_string("%s%skind %d, front model %d%s", name, *name ? " (" : "", kind, model,
                       *name ? ")" : "");
}

const char *Board::expected_line() const {
  if (dialect() == Dialect::None) return "as the port had it";
  return info(kind).line;
}

std::optional<int> parse_board_kind(std::string_view text) {
  // Rows without a name are skipped, or an empty text would match the first of them. Whatever is
  // no name is then read as a number, so "0x7" also gives kind 7.
  for (const auto &k : kKinds)
    if (*k.name && text == k.name) return k.kind;
  auto n = parse_number(text);
  if (n && *n >= 1 && *n <= 8) return static_cast<int>(*n);
  return std::nullopt;
}

const char *board_name(int kind) { return info(kind).name; }

}  // namespace sim
