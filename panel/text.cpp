// Text on the display: four encodings, one per family of board kinds.
#include <array>
#include <cstdio>
#include <cstring>

#include "link/link.h"
#include "link/protocol.h"
#include "link/report.h"
#include "panel/panel.h"

namespace {

constexpr char kSetDisplay[] = "set_display";
constexpr char kSetUdisplay[] = "set_udisplay";

constexpr size_t kPositions34 = 4;
constexpr size_t kPositions7 = proto::kTextPositions7;
constexpr size_t kPositions8 = 5;
constexpr size_t kPositions12 = 11;

// Kinds 1 and 2 take a character as its byte minus 0x10: a space is 0x10.
constexpr uint8_t kCodeOffset = 0x10;

// set_udisplay frames its text as "[ text ]", centred while it fits.
constexpr size_t kBracketWidth = 4;
constexpr size_t kBracketCentre = kPositions7 - kBracketWidth;

using Positions7 = std::array<uint8_t, kPositions7>;

Positions7 blank7() {
  Positions7 positions;
  positions.fill(' ');
  return positions;
}

std::span<const uint8_t> text_bytes(const char *text, size_t count) {
  return {reinterpret_cast<const uint8_t *>(text), count};
}

// The long-text frame is built in 128 bytes: a longer text goes out cut.
void send_long_text(const char *op, int number, const char *text, size_t length) {
  const size_t count = length > proto::kLongTextMax ? proto::kLongTextMax : length;
  send_plain_reported(op, number, proto::kCmdText, text_bytes(text, count));
}

// Start-up hands over four blanks with no terminator, so the text is read up
// to four bytes and never past a NUL; a shorter text is padded with spaces.
void show_text34(const char *text) {
  std::array<uint8_t, kPositions34> chars;
  chars.fill(' ');
  std::memcpy(chars.data(), text, strnlen(text, kPositions34));
  send_plain_reported(kSetDisplay, 1028, proto::kCmdText4, chars);
}

// The text frame shows the first eleven characters; a longer text is sent
// again, whole, in the long-text frame.
void show_text7(const char *text) {
  const size_t length = std::strlen(text);
  Positions7 positions = blank7();
  std::memcpy(positions.data(), text, length < kPositions7 ? length : kPositions7);
  send_plain_reported(kSetDisplay, 1050, proto::kCmdText, positions);
  if (length > kPositions7) send_long_text(kSetDisplay, 1063, text, length);
}

void show_text8(const char *text) {
  std::array<uint8_t, kPositions8> patterns;
  patterns.fill(kSegmentsDark);
  const size_t length = strnlen(text, kPositions8);
  for (size_t i = 0; i < length; ++i)
    patterns[i] = segment_pattern(static_cast<unsigned char>(text[i]));
  print_payload(patterns);
  send_sync_reported(kSetDisplay, 1126, proto::kGroupText8, patterns);
}

// The underscore has no glyph of its own on these displays and shows blank.
uint8_t character_code12(uint8_t c) {
  if (c == '_') c = ' ';
  return static_cast<uint8_t>(c - kCodeOffset);
}

// Centred, an odd surplus leaving the extra blank on the right.
void show_text12(const char *text) {
  std::array<uint8_t, kPositions12> codes;
  codes.fill(' ');
  const size_t length = strnlen(text, kPositions12);
  std::memcpy(codes.data() + (kPositions12 - length) / 2, text, length);
  for (uint8_t &c : codes) c = character_code12(c);
  send_sync_reported(kSetDisplay, 1163, proto::kGroupText12, codes);
}

// "[ text ]" centred in the eleven positions; a text too long for them starts
// at the first position and is cut at the last, so the frame keeps its 14 bytes.
Positions7 bracketed(const char *text, size_t length) {
  Positions7 positions = blank7();
  const size_t width = length + kBracketWidth;
  const size_t start = length < kBracketCentre ? (kBracketCentre - length) / 2 : 0;
  for (size_t i = 0; i < width && start + i < kPositions7; ++i) {
    uint8_t c = ' ';
    if (i == 0) c = '[';
    else if (i == width - 1) c = ']';
    else if (i >= 2 && i < width - 2) c = static_cast<uint8_t>(text[i - 2]);
    positions[start + i] = c;
  }
  return positions;
}

// Three positions after the "P". From 1000 on they show the last three digits
// with their leading zeros, so that 1005 reads "005" and not the "  5" of 5.
void show_channel7(uint32_t channel) {
  constexpr uint32_t kShown = 1000;
  char digits[4];
  if (channel < kShown)
    std::snprintf(digits, sizeof digits, "%3u", static_cast<unsigned>(channel));
  else
    std::snprintf(digits, sizeof digits, "%03u", static_cast<unsigned>(channel % kShown));
  const uint8_t args[] = {'P', static_cast<uint8_t>(digits[0]), static_cast<uint8_t>(digits[1]),
                          static_cast<uint8_t>(digits[2])};
  // Not reported: a lost channel number is redrawn with the next one.
  send_plain(proto::kCmdText4, args);
}

void show_channel12(uint32_t channel) {
  char text[kPositions12 + 1];
  std::snprintf(text, sizeof text, "P%3u", static_cast<unsigned>(channel));
  set_display(text);
}

}  // namespace

void set_display(const char *text) {
  if (reject_null(text, kSetDisplay, 1020)) return;
  switch (finfo.stb) {
    case 3: case 4:
      show_text34(text);
      return;
    case 7:
      show_text7(text);
      return;
    case 8:
      show_text8(text);
      return;
    case 1: case 2:
      show_text12(text);
      return;
    default:
      return;
  }
}

// Written for the kind-7 display, handed to the plain frame writer on any
// kind: that writer refuses the kinds without plain frames.
void set_udisplay(const char *text, int length) {
  if (reject_null(text, kSetUdisplay, 987)) return;
  if (length < 0) {
    report_to(stderr, kSetUdisplay, 988, "Invalid length %d\n", length);
    return;
  }
  const auto count = static_cast<size_t>(length);
  send_plain_reported(kSetUdisplay, 995, proto::kCmdText, bracketed(text, count));
  if (count > kPositions7) send_long_text(kSetUdisplay, 1008, text, count);
}

void set_channel_number_at_front(uint32_t channel) {
  switch (finfo.stb) {
    case 7:
      show_channel7(channel);
      return;
    case 1: case 2:
      show_channel12(channel);
      return;
    default:
      report_to(stderr, "set_channel_number_at_front", 1808, "Can not support stb %d\n",
                static_cast<int>(finfo.stb));
      return;
  }
}
