// Text on the display: each family's own encoding, and the bracketed text
// every family hands to the plain frame writer.
#include "panel/text.h"

#include "panel/panel.h"

namespace {

// set_udisplay frames its text as "[ text ]", centred while it fits.
constexpr size_t kBracketWidth = 4;
constexpr size_t kBracketCentre = kTextPositions - kBracketWidth;

std::span<const uint8_t> text_bytes(const char *text, size_t count) {
  return {reinterpret_cast<const uint8_t *>(text), count};
}

// "[ text ]" centred in the eleven positions; a text too long for them starts
// at the first position and is cut at the last, so the frame keeps its 14 bytes.
TextPositions bracketed(const char *text, size_t length) {
  constexpr size_t kTextOffset = 2;  // after "[ "
  TextPositions positions = blank_positions();
  const size_t start = length < kBracketCentre ? (kBracketCentre - length) / 2 : 0;
  positions[start] = '[';
  for (size_t i = 0; i < length && start + kTextOffset + i < kTextPositions; ++i)
    positions[start + kTextOffset + i] = static_cast<uint8_t>(text[i]);
  const size_t close = start + length + kBracketWidth - 1;
  if (close < kTextPositions) positions[close] = ']';
  return positions;
}

}  // namespace

TextPositions blank_positions() {
  TextPositions positions;
  positions.fill(' ');
  return positions;
}

void send_long_text(Site site, const char *text, size_t length) {
  const size_t count = length > proto::kLongTextMax ? proto::kLongTextMax : length;
  send_plain_reported(site, proto::kCmdText, text_bytes(text, count));
}

void set_display(const char *text) {
  if (reject_null(text, site::kTextNull)) return;
  if (const auto show = panel_ops().show_text) show(text);
}

// Written for the kind-7 display, handed to the plain frame writer on any
// kind: that writer refuses the kinds without plain frames.
void set_udisplay(const char *text, int length) {
  if (reject_null(text, site::kUtextNull)) return;
  if (length < 0) {
    report(site::kUtextLength, "Invalid length %d\n", length);
    return;
  }
  const auto count = static_cast<size_t>(length);
  send_plain_reported(site::kUtext, proto::kCmdText, bracketed(text, count));
  if (count > kTextPositions) send_long_text(site::kLongUtext, text, count);
}

void set_channel_number_at_front(uint32_t channel) {
  if (const auto show = panel_ops().show_channel) {
    show(channel);
    return;
  }
  report(site::kChannelRefused, "Can not support stb %d\n", static_cast<int>(finfo.stb));
}
