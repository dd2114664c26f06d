// Writes a MAC address into the kind-8 controller's EEPROM and reads it back,
// for the system tests in the emulated box:
//   front_eeprom_check 0a1B2c3D4e5F   ->  "read back 0A 1B 2C 3D 4E 5F"
// Exits 0 when the write was whole and the read returned the same six bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "front_panel.h"
#include "link/link.h"

namespace {

constexpr int kWritePayload = 8;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 2 || std::strlen(argv[1]) != 12 || std::getenv("FRONT_SERIAL_DEVICE") != nullptr) {
    std::fprintf(stderr, "usage: front_eeprom_check MAC12 (with FRONT_SERIAL_DEVICE unset)\n");
    return 2;
  }
  unsigned char want[6];
  for (int i = 0; i < 6; ++i) {
    const int hi = hex_value(argv[1][2 * i]), lo = hex_value(argv[1][2 * i + 1]);
    if (hi < 0 || lo < 0) {
      std::fprintf(stderr, "front_eeprom_check: %s is not 12 hexadecimal digits\n", argv[1]);
      return 2;
    }
    want[i] = static_cast<unsigned char>(hi << 4 | lo);
  }
  init_front(1, 8, -1);
  const int written = set_eepromWR_TTYS1(argv[1]);
  unsigned char got[6] = {};
  const int taken = set_eepromRD_TTYS1(got);
  // What the one read took but no parser could use: a reply cut short shows here.
  std::printf("left unparsed:");
  for (int i = 0; i < gKbdLen; ++i) std::printf(" %02X", gKbdBuf[i]);
  std::printf("\nwritten %d, reply %d, read back %02X %02X %02X %02X %02X %02X\n", written, taken,
              got[0], got[1], got[2], got[3], got[4], got[5]);
  frontdev_close();
  return written == kWritePayload && taken == 1 && std::memcmp(got, want, sizeof want) == 0 ? 0 : 1;
}
