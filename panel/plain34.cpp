// The panel of kinds 3 and 4: plain frames and a four-character display.
#include <array>
#include <cstring>

#include "panel/panel.h"

namespace {

constexpr size_t kPositions = 4;

// Start-up hands over four blanks with no terminator, so the text is read up
// to four bytes and never past a NUL; a shorter text is padded with spaces.
void show_text(const char *text) {
  std::array<uint8_t, kPositions> chars;
  chars.fill(' ');
  std::memcpy(chars.data(), text, strnlen(text, kPositions));
  send_plain_reported(site::kText34, proto::kCmdText4, chars);
}

}  // namespace

const PanelOps plain34_panel = {
    .show_text = show_text,
};
