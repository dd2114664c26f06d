// set_display, set_udisplay and set_channel_number_at_front with arbitrary
// text, lengths and numbers on every board kind; the frames on the wire are
// checked against the encodings of the display.
//
// Input: one byte choosing the board kind (0 to 9) and front model, one byte
// choosing the operation, then the text (or the number's four bytes).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "harness.h"
#include "link/link.h"

namespace {

constexpr uint8_t kText4 = 0x04;
constexpr uint8_t kText = 0x24;
constexpr size_t kPositions7 = 11;
constexpr size_t kPositions8 = 5;
constexpr size_t kPositions12 = 11;
// 125 text bytes with the head, length byte and checksum around them make 128.
constexpr size_t kLongTextMax = 125;  // what the 128-byte long-text buffer carries

// Kinds 0, 5, 6 and 9 speak neither this dialect nor the synchronised one; the checks below expect
// them to send nothing at all.
bool speaks_plain(uint8_t stb) { return stb == 3 || stb == 4 || stb == 7; }
bool speaks_sync(uint8_t stb) { return stb == 1 || stb == 2 || stb == 8; }

// Kinds 3 and 4 fill in the checksum only for the lengths their firmware takes.
bool summed(uint8_t stb, size_t length) {
  return stb == 7 || length == 4 || length == 7 || length == 8 || length == 9;
}

// Splits the wire into plain frames, checking each one's length and checksum.
std::vector<Bytes> plain_frames(const Bytes &wire) {
  std::vector<Bytes> frames;
  for (size_t at = 0; at < wire.size();) {
    // Three bytes are the smallest plain frame (head, length, checksum), so passing this check
    // also makes the read of the length byte below stay inside the wire.
    FUZZ_CHECK(wire.size() - at >= 3, "plain frame cut short at byte %zu of %zu", at, wire.size());
    const size_t length = wire[at + 1];
    // The length byte counts the whole frame, itself and the checksum included. The lower bound of
    // 3 keeps the loop moving forward and lets check_long_text subtract 3 from a frame's size
    // without wrapping.
    FUZZ_CHECK(length >= 3 && length <= wire.size() - at,
               "plain frame length byte %zu at %zu, %zu bytes left", length, at, wire.size() - at);
    Bytes frame(wire.begin() + static_cast<long>(at),
                wire.begin() + static_cast<long>(at + length));
    uint8_t sum = 0;
    // The sum runs modulo 256 over everything before the last byte: 04 07 50 20 20 35 adds up to
    // D0. Where summed() says no, the last byte must be 0 instead.
    for (size_t i = 0; i + 1 < length; ++i) sum = static_cast<uint8_t>(sum + frame[i]);
    const uint8_t want = summed(finfo.stb, length) ? sum : 0;
    FUZZ_CHECK(frame.back() == want, "plain frame of %zu bytes: checksum %02x, want %02x", length,
               frame.back(), want);
    frames.push_back(std::move(frame));
    at += length;
  }
  return frames;
}

// One frame taken apart: group is the high half of its third byte, payload the bytes between that
// one and the check byte.
struct SyncFrame {
  unsigned group;
  Bytes payload;
};

// Splits the wire into synchronised frames: AA 20, a byte with the group above and the payload
// length below, the payload, a check byte. A third byte of 25 means group 2 with five payload
// bytes, nine bytes in all.
std::vector<SyncFrame> sync_frames(const Bytes &wire) {
  std::vector<SyncFrame> frames;
  for (size_t at = 0; at < wire.size();) {
    FUZZ_CHECK(wire.size() - at >= 4 && wire[at] == 0xAA && wire[at + 1] == 0x20,
               "no synchronised frame at byte %zu", at);
    const size_t length = wire[at + 2] & 0x0F;
    // Four bits could say up to 15, but a payload above 12 is refused. The 4 added to the length
    // covers the two sync bytes, the group byte and the check byte.
    FUZZ_CHECK(length <= 12 && wire.size() - at >= length + 4,
               "synchronised frame of %zu payload bytes", length);
    uint8_t x = 0;
    // The check byte is the XOR from the 20 through the last payload byte; the leading AA stays
    // out of it.
    for (size_t i = 1; i < length + 3; ++i) x ^= wire[at + i];
    FUZZ_CHECK(wire[at + length + 3] == x, "synchronised check byte %02x, want %02x",
               wire[at + length + 3], x);
    frames.push_back({static_cast<unsigned>(wire[at + 2] >> 4),
                      Bytes(wire.begin() + static_cast<long>(at + 3),
                            wire.begin() + static_cast<long>(at + 3 + length))});
    at += length + 4;
  }
  return frames;
}

// Kinds 1 and 2: centred in eleven positions, each byte minus 0x10, an
// underscore blank.
Bytes coded_text(const std::string &text) {
  Bytes positions(kPositions12, ' ');
  // Text past eleven bytes is cut, and an odd spare position goes to the right: "P  5" leaves
  // seven spare, so it starts at position 3 with four blanks after it.
  const size_t n = text.size() < kPositions12 ? text.size() : kPositions12;
  std::memcpy(positions.data() + (kPositions12 - n) / 2, text.data(), n);
  for (uint8_t &b : positions) {
    b = static_cast<uint8_t>(b - 0x10);
    // An underscore is 5F, which the shift turns into 4F; it becomes 10, the same code a space
    // gets.
    if (b == 0x4F) b = 0x10;
  }
  return positions;
}

// The kind-7 long-text frame: the whole text, or, past what the frame
// carries, either nothing or the text cut.
void check_long_text(const std::vector<Bytes> &frames, const uint8_t *text, size_t n) {
  if (n <= kLongTextMax) {
    FUZZ_CHECK(frames.size() == 2, "text of %zu: %zu frames, want 2", n, frames.size());
  } else {
    FUZZ_CHECK(frames.size() <= 2, "text of %zu: %zu frames", n, frames.size());
    // A text of 200 bytes may pass with the first frame alone; if a second one was sent, it must
    // still be a true beginning of the text.
    if (frames.size() < 2) return;
  }
  const Bytes &f = frames[1];
  const size_t carried = f.size() - 3;
  // This is tested before the memcmp and keeps it inside the text: carried is either n itself or
  // at most 125 when n is larger.
  const bool whole = n <= kLongTextMax ? carried == n : carried <= kLongTextMax;
  FUZZ_CHECK(f[0] == kText && whole && std::memcmp(f.data() + 2, text, carried) == 0,
             "long-text frame of %zu bytes for a text of %zu", f.size(), n);
}

// text ends at the first NUL, while given is the whole buffer handed to set_display, at least four
// bytes long.
void check_display(const std::string &text, const uint8_t *given, const Bytes &wire) {
  const uint8_t stb = finfo.stb;
  if (speaks_plain(stb)) {
    const auto frames = plain_frames(wire);
    if (stb != 7) {
      FUZZ_CHECK(frames.size() == 1 && frames[0].size() == 7 && frames[0][0] == kText4,
                 "kinds 3, 4: %zu frames", frames.size());
      // A text shorter than four is compared over its own length, so what fills the remaining
      // positions is left unchecked.
      const size_t n = text.size() < 4 ? text.size() : 4;
      FUZZ_CHECK(std::memcmp(frames[0].data() + 2, given, n) == 0, "kinds 3, 4: text not as given");
      return;
    }
    FUZZ_CHECK(!frames.empty() && frames[0].size() == 14 && frames[0][0] == kText,
               "kind 7: no 14-byte text frame first");
    // Fourteen bytes are head, length, eleven positions and checksum. A short text is padded with
    // blanks on the right, a long one cut at eleven.
    Bytes shown(kPositions7, ' ');
    std::memcpy(shown.data(), text.data(), text.size() < kPositions7 ? text.size() : kPositions7);
    FUZZ_CHECK(Bytes(frames[0].begin() + 2, frames[0].end() - 1) == shown,
               "kind 7: text frame wrong");
    // Eleven characters fit the positions exactly; from the twelfth on a second frame has to carry
    // the long text.
    if (text.size() >= 12)
      check_long_text(frames, reinterpret_cast<const uint8_t *>(text.data()), text.size());
    else
      FUZZ_CHECK(frames.size() == 1, "kind 7: %zu frames for a text of %zu", frames.size(),
                 text.size());
    return;
  }
  if (speaks_sync(stb)) {
    const auto frames = sync_frames(wire);
    FUZZ_CHECK(frames.size() == 1, "stb %d: %zu synchronised frames", stb, frames.size());
    if (stb == 8) {
      FUZZ_CHECK(frames[0].group == 2 && frames[0].payload.size() == kPositions8,
                 "kind 8: frame shape");
      for (size_t i = 0; i < kPositions8; ++i) {
        const uint8_t c = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
        // Positions past the end of the text count as spaces, which are dark like everything below
        // '0' except the minus, and everything above 'z'. For the other characters just the
        // frame's shape is checked, not their pattern.
        const bool dark = c < '0' ? c != '-' : c > 'z';
        if (dark)
          FUZZ_CHECK(frames[0].payload[i] == 0xFF, "kind 8: position %zu of %02x lit", i, c);
        if (c == '-') FUZZ_CHECK(frames[0].payload[i] == 0xBF, "kind 8: minus not the middle bar");
      }
      return;
    }
    FUZZ_CHECK(frames[0].group == 7 && frames[0].payload == coded_text(text),
               "kinds 1, 2: coded text wrong");
    return;
  }
  FUZZ_CHECK(wire.empty(), "stb %d: %zu bytes sent for a display without text", stb, wire.size());
}

// The text has no terminator, so n is its sole bound. Unlike set_display, kinds 3 and 4 answer
// here with the same 14-byte frame as kind 7, and kinds 1, 2 and 8 must stay silent.
void check_udisplay(const uint8_t *text, size_t n, const Bytes &wire) {
  if (!speaks_plain(finfo.stb)) {
    FUZZ_CHECK(wire.empty(), "stb %d: set_udisplay sent %zu bytes", finfo.stb, wire.size());
    return;
  }
  const auto frames = plain_frames(wire);
  FUZZ_CHECK(!frames.empty() && frames[0].size() == 14 && frames[0][0] == kText,
             "set_udisplay: no 14-byte text frame first");
  if (n <= 7) {
    Bytes shown(kPositions7, ' ');
    // Brackets and their inner blanks take four of the eleven positions, leaving seven for text.
    // With n = 3, s is 2: '[' at 2, text at 4 to 6, ']' at 8. With n = 7 the closing bracket lands
    // on the last position, 10. Longer texts skip this comparison.
    const size_t s = (7 - n) / 2;
    shown[s] = '[';
    std::memcpy(shown.data() + s + 2, text, n);
    shown[s + 3 + n] = ']';
    FUZZ_CHECK(Bytes(frames[0].begin() + 2, frames[0].end() - 1) == shown,
               "set_udisplay of %zu: bracketed text wrong", n);
  }
  if (n >= 12)
    check_long_text(frames, text, n);
  else
    FUZZ_CHECK(frames.size() == 1, "set_udisplay of %zu: %zu frames", n, frames.size());
}

void check_channel(uint32_t channel, const Bytes &wire) {
  switch (finfo.stb) {
    case 7: {
      const auto frames = plain_frames(wire);
      FUZZ_CHECK(frames.size() == 1 && frames[0].size() == 7 && frames[0][0] == kText4 &&
                     frames[0][2] == 'P',
                 "kind 7 channel: frame shape");
      // Three digits follow the 'P', so a larger number has no exact form to compare; its frame
      // shape was still checked.
      if (channel > 999) return;
      char digits[4];
      // The number is right-aligned with blanks: 5 becomes two spaces and "5".
      std::snprintf(digits, sizeof digits, "%3u", channel);
      FUZZ_CHECK(std::memcmp(frames[0].data() + 3, digits, 3) == 0, "kind 7 channel %u shown wrong",
                 channel);
      return;
    }
    case 1:
    case 2: {
      // The largest channel, 4294967295, gives eleven characters with its 'P', which just fills
      // the positions coded_text lays out.
      char text[16];
      std::snprintf(text, sizeof text, "P%3u", channel);
      const auto frames = sync_frames(wire);
      FUZZ_CHECK(
          frames.size() == 1 && frames[0].group == 7 && frames[0].payload == coded_text(text),
          "kinds 1, 2 channel %u shown wrong", channel);
      return;
    }
    // Kinds 3, 4 and 8 land here too: they show text but must send nothing for a channel number.
    default:
      FUZZ_CHECK(wire.empty(), "stb %d: channel number sent %zu bytes", finfo.stb, wire.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  harness_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Input in(data, size);
  const uint8_t choice = in.byte();
  // The kind is the byte modulo 10 and the model comes from bit 4: 0x17 is 23, so kind 3 with
  // model 2.
  select_board(static_cast<uint8_t>(choice % 10), static_cast<uint8_t>(1 + ((choice >> 4) & 1)));
  const uint8_t op = in.byte();
  const auto rest = in.rest();

  switch (op % 3) {
    case 0: {
      // Kinds 3 and 4 read four bytes whatever the text: callers pass at least four.
      Bytes buffer(rest.begin(), rest.end());
      // The added zero ends the text, and two input bytes grow to four. A NUL among the input
      // bytes ends it sooner, as the std::string below does too.
      buffer.resize(buffer.size() + 1 < 4 ? 4 : buffer.size() + 1, 0);
      const char *text = reinterpret_cast<const char *>(buffer.data());
      set_display(text);
      check_display(std::string(text), buffer.data(), wire_collect());
      return 0;
    }
    case 1: {
      // Exactly the given bytes, no terminator: a read past them is a finding.
      const size_t n = rest.size();
      // An empty input still gets one allocated byte, so the call sees a real pointer with length
      // 0.
      std::unique_ptr<char[]> text(new char[n > 0 ? n : 1]);
      if (n > 0) std::memcpy(text.get(), rest.data(), n);
      set_udisplay(text.get(), static_cast<int>(n));
      check_udisplay(reinterpret_cast<const uint8_t *>(text.get()), n, wire_collect());
      return 0;
    }
    default: {
      uint32_t channel = 0;
      // The first byte is the most significant: 01 2C gives 300. No bytes give channel 0, and
      // bytes after the fourth are ignored.
      for (uint8_t b : rest.first(rest.size() < 4 ? rest.size() : 4)) channel = channel << 8 | b;
      set_channel_number_at_front(channel);
      check_channel(channel, wire_collect());
      return 0;
    }
  }
}
