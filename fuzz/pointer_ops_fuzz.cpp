// Every public operation that takes a pointer, on every board kind, with a
// null pointer or with a buffer exactly as long as the call allows: a null
// pointer must send nothing, and no call may read past what it was given
// (the buffers are heap copies of their exact size, so AddressSanitizer sees
// the first byte beyond).
//
// set_eepromRD_TTYS1 waits a second before its request, too long for a
// fuzzer's pace; its null buffer is covered by the unit tests.
//
// Input: one byte choosing the board kind (0 to 9) and front model, one byte
// choosing the operation and whether its pointer is null, then the bytes of
// the text or pattern.
#include <cstring>
#include <memory>

#include "front_panel.h"
#include "harness.h"

namespace {

constexpr size_t kCgPattern = 5;  // the pattern bytes vfd_cg_ram_save takes

// A heap copy of exactly `size` bytes (at least one, so that it has an address).
std::unique_ptr<char[]> exact_copy(std::span<const uint8_t> bytes, size_t size) {
  std::unique_ptr<char[]> copy(new char[size > 0 ? size : 1]);
  const size_t n = bytes.size() < size ? bytes.size() : size;
  if (n > 0) std::memcpy(copy.get(), bytes.data(), n);
  if (size > n) std::memset(copy.get() + n, 0, size - n);
  return copy;
}

// A string of the given bytes up to the first NUL, and not a byte more.
std::unique_ptr<char[]> exact_string(std::span<const uint8_t> bytes) {
  size_t n = 0;
  while (n < bytes.size() && bytes[n] != 0) ++n;
  auto copy = exact_copy(bytes, n + 1);
  copy[n] = '\0';
  return copy;
}

void run(uint8_t op, bool null, std::span<const uint8_t> data) {
  switch (op % 4) {
    case 0: set_display(null ? nullptr : exact_string(data).get()); return;
    case 1: {
      const int length = static_cast<int>(data.size());
      set_udisplay(null ? nullptr : exact_copy(data, data.size()).get(), length);
      return;
    }
    case 2: {
      const int index = data.empty() ? 0 : data[0];
      const auto pattern = exact_copy(data.empty() ? data : data.subspan(1), kCgPattern);
      vfd_cg_ram_save(index,
                      null ? nullptr : reinterpret_cast<const unsigned char *>(pattern.get()));
      return;
    }
    default: set_eepromWR_TTYS1(null ? nullptr : exact_string(data).get()); return;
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
  select_board(static_cast<uint8_t>(choice % 10), static_cast<uint8_t>(1 + ((choice >> 4) & 1)));
  const uint8_t op = in.byte();
  const bool null = (op & 0x80) != 0;
  run(op, null, in.rest());
  const Bytes wire = wire_collect();
  FUZZ_CHECK(!null || wire.empty(), "stb %d, operation %d: a null pointer sent %zu bytes",
             finfo.stb, op % 4, wire.size());
  return 0;
}
