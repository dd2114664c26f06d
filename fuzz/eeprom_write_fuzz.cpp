// set_eepromWR_TTYS1 with arbitrary MAC text on every board kind: the result
// and the frame on the wire are checked against the text.
//
// Input: one byte choosing the board kind (0 to 9), then the text. The
// library gets exactly those bytes, at least twelve, with no terminator.
#include <cstring>
#include <memory>

#include "front_panel.h"
#include "harness.h"

namespace {

constexpr size_t kMacText = 12;
constexpr uint8_t kEepromGroup = 8;
constexpr uint8_t kWrite = 0x01;

int nibble(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  harness_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Input in(data, size);
  const uint8_t stb = static_cast<uint8_t>(in.byte() % 10);
  select_board(stb, 1);
  const auto rest = in.rest();
  const size_t n = rest.size() < kMacText ? kMacText : rest.size();
  std::unique_ptr<char[]> text(new char[n]);
  std::memset(text.get(), 'g', n);  // a short input fails on its first missing digit
  std::memcpy(text.get(), rest.data(), rest.size());

  const int result = set_eepromWR_TTYS1(text.get());
  const Bytes wire = wire_collect();

  Bytes frame = {0xAA, 0x20, kEepromGroup << 4 | 8, kWrite, FRONT_EEPROM_WRITE_KEY};
  bool hex = true;
  for (size_t i = 0; i < kMacText && hex; i += 2) {
    const int high = nibble(static_cast<uint8_t>(text[i]));
    const int low = nibble(static_cast<uint8_t>(text[i + 1]));
    hex = high >= 0 && low >= 0;
    frame.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  if (!hex || !(stb == 1 || stb == 2 || stb == 8)) {
    FUZZ_CHECK(result == 0 && wire.empty(), "stb %d, %s text: result %d, %zu bytes sent", stb,
               hex ? "hexadecimal" : "bad", result, wire.size());
    return 0;
  }
  uint8_t check = 0;
  for (size_t i = 1; i < frame.size(); ++i) check ^= frame[i];
  frame.push_back(check);
  FUZZ_CHECK(result == 8 && wire == frame,
             "stb %d: result %d, %zu bytes sent, want the 12-byte request", stb, result,
             wire.size());
  return 0;
}
