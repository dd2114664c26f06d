// Prints every board's keys as the library maps them and front_paneld names
// them: a tbl table for frontpanel(3) (--roff) or a Markdown one for the docs
// (--markdown). The pages are built with its output, and a test compares the
// docs' copy with it, so neither can drift from the library's own tables.
#include <cstdio>
#include <cstring>

#include "front_panel.h"
#include "service/key_line.h"

namespace {

struct Shown {
  int model, stb;
  const char *boards;
};

// One board of each key map; the boards in a row share it.
constexpr Shown kShown[] = {
    {1, 1, "Kinds 1 and 2 (ZB72K, ZB70)"},          {1, 3, "Kind 3"},
    {1, 5, "Kinds 5 and 6 (ZB52S_S), infrared"},    {1, 7, "Kinds 7 (ZB50) and 8"},
    {2, 1, "Front model 2 (IR_KALVO), every kind"},
};

constexpr int kRawCodes = 256;
constexpr unsigned kCodeMask = FRONTPANEL_CODE_MASK;

constexpr size_t kNameMax = 32;

struct Row {
  int raw, code;
  char remote[kNameMax], front[kNameMax];
};

// The name as a key line carries it (blanks inside made '_', none at the end).
void line_name(const paneld::KeyEvent &event, char (&name)[kNameMax]) {
  char line[64];
  name[0] = '\0';
  if (paneld::format_key_line(event, line) == 0) return;
  std::sscanf(line, "key %31s", name);
}

// The remote's and the panel's names of what a raw code delivers.
bool row_of(int raw, unsigned facts, Row &row) {
  const unsigned mapped = keys[raw];
  if (mapped > kCodeMask || mapped == FRONTPANEL_NO_KEY) return false;
  const bool raw_codes = (facts & FRONTPANEL_RAW_CODES) != 0;
  const int value = raw_codes ? (FRONTPANEL_EVENT_REMOTE_PRESS << FRONTPANEL_EVENT_SHIFT) | raw
                              : static_cast<int>(mapped);
  paneld::KeyEvent remote, front;
  if (!paneld::key_event_of(value, facts, 0, remote)) return false;
  const int front_value =
      raw_codes ? (FRONTPANEL_EVENT_FRONT_PRESS << FRONTPANEL_EVENT_SHIFT) | raw : value;
  paneld::key_event_of(front_value, facts, 1, front);
  // Boards that deliver raw codes name only the codes of the names' table.
  if (raw_codes && std::strcmp(remote.name, "UNKNOWN") == 0) return false;
  if (remote.code == FRONTPANEL_NO_KEY) return false;
  row.raw = raw;
  row.code = remote.code;
  line_name(remote, row.remote);
  line_name(front, row.front);
  if (std::strcmp(row.front, row.remote) == 0) row.front[0] = '\0';
  return true;
}

void print_board(const Shown &board, bool roff) {
  finfo.model = board.model;
  finfo.stb = board.stb;
  init_keys();
  const unsigned facts = frontpanel_board_facts(board.model, board.stb);
  const char *releases =
      (facts & FRONTPANEL_EVENT_KINDS) != 0 ? "Presses and releases" : "Presses only";
  if (roff) {
    std::printf(
        ".TP\n.B %s\n%s. Raw code, key code, name, and the panel's own name where it has one:\n",
        board.boards, releases);
    std::printf(".TS\nl l l l.\n");
  } else {
    std::printf("### %s\n\n%s.\n\n| raw | key code | name | on the panel |\n|---|---|---|---|\n",
                board.boards, releases);
  }
  for (int raw = 0; raw < kRawCodes; ++raw) {
    Row row;
    if (!row_of(raw, facts, row)) continue;
    if (roff)
      std::printf("0x%02X\t%d\t%s\t%s\n", row.raw, row.code, row.remote, row.front);
    else
      std::printf("| 0x%02X | %d | %s | %s |\n", row.raw, row.code, row.remote, row.front);
  }
  std::printf(roff ? ".TE\n" : "\n");
}

}  // namespace

int main(int argc, char *argv[]) {
  const bool roff = argc == 2 && std::strcmp(argv[1], "--roff") == 0;
  if (!roff && !(argc == 2 && std::strcmp(argv[1], "--markdown") == 0)) {
    std::fprintf(stderr, "Usage: key_tables --roff|--markdown\n");
    return 2;
  }
  if (!roff)
    std::printf(
        "# Key tables\n\nWritten by `build/man/key_tables --markdown` from the library's key maps "
        "and the names front_paneld gives keys; a test checks this copy against it.\n"
        "The key code is what front_paneld's key lines carry, and what `MainGetKey` delivers "
        "on the boards that do not deliver raw codes (all but kinds 7 and 8 of front model 1).\n\n");
  for (const Shown &board : kShown) print_board(board, roff);
  return 0;
}
