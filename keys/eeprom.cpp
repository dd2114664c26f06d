// The MAC address EEPROM behind the controllers of the synchronised-frame
// kinds: the write request, the read request and its reply, which reaches
// the library among the key frames and is found by the key parser.
#include <sys/select.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "keys/keys.h"
#include "link/link.h"
#include "link/protocol.h"
#include "link/report.h"

namespace {

// The firmware takes a write request only with its key in payload byte 1;
// the value belongs to the board build, not to the protocol.
constexpr uint8_t kEepromWriteKey = FRONT_EEPROM_WRITE_KEY;

constexpr size_t kMacDigits = 12;
constexpr size_t kMacBytes = 6;
constexpr size_t kWriteHeader = 2;  // the write code and the key before the address

// The controller needs time to commit a write, and a quiet line before it
// takes a read request.
constexpr useconds_t kWriteSettle = 100000;
constexpr unsigned kReadSettleSeconds = 1;
constexpr suseconds_t kReplyWaitUs = 20000;

constexpr uint8_t kReadRequest[] = {proto::kEepromRead, proto::kEepromReadArea};
constexpr int kNotHex = -1;

using MacDigits = std::array<uint8_t, kMacDigits>;
using WritePayload = std::array<uint8_t, kWriteHeader + kMacBytes>;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return kNotHex;
}

// A text that ends early fails at its end, as any other non-digit would.
bool parse_mac(const char *text, size_t length, MacDigits &digits) {
  for (size_t i = 0; i < kMacDigits; ++i) {
    const int value = i < length ? hex_value(text[i]) : kNotHex;
    if (value == kNotHex) {
      std::printf("error: MAC data(using 0-9, a-f, A-F) !\n");
      return false;
    }
    digits[i] = static_cast<uint8_t>(value);
  }
  return true;
}

WritePayload build_write_payload(const MacDigits &digits) {
  WritePayload payload{proto::kEepromWrite, kEepromWriteKey};
  for (size_t i = 0; i < kMacBytes; ++i) {
    const uint8_t high = digits[2 * i];
    const uint8_t low = digits[2 * i + 1];
    const uint8_t high_half = static_cast<uint8_t>(high << 4);
    const uint8_t byte = static_cast<uint8_t>(high_half | low);
    std::printf("rxD: 0x%2x, chD: 0x%2x\n", high_half, high);
    std::printf("rxD: 0x%2x, chD+1: 0x%2x\n", byte, low);
    payload[kWriteHeader + i] = byte;
  }
  return payload;
}

void print_address(std::span<const uint8_t> address) {
  std::printf("(3)MAC write (HEX conversion): ");
  for (uint8_t byte : address) std::printf("%2x", byte);
  std::printf("\n");
}

}  // namespace

uint8_t eeprom_ready;
uint8_t eeprom_data[kMacBytes];

void take_eeprom_reply(std::span<const uint8_t> bytes) {
  if (bytes.size() < sizeof eeprom_data) return;
  std::memcpy(eeprom_data, bytes.data(), sizeof eeprom_data);
  eeprom_ready = 1;
}

void reset_eeprom_state() {
  eeprom_ready = 0;
  std::memset(eeprom_data, 0, sizeof eeprom_data);
}

int set_eepromWR_TTYS1(const char *mac) {
  const size_t length = mac != nullptr ? strnlen(mac, kMacDigits) : 0;
  const char *text = mac != nullptr ? mac : "";
  std::printf("(2)MAC write (string): %.*s\n", static_cast<int>(length), text);
  MacDigits digits{};
  if (!parse_mac(text, length, digits)) return 0;
  const WritePayload payload = build_write_payload(digits);
  print_address(std::span(payload).subspan(kWriteHeader));
  const int written = send_varnok_cmd(proto::kGroupEeprom, payload);
  if (written != static_cast<int>(payload.size())) report_fip_failure(site::kEepromWrite);
  usleep(kWriteSettle);
  return written;
}

int set_eepromRD_TTYS1(unsigned char *buf) {
  register_descriptor();
  eeprom_ready = 0;
  sleep(kReadSettleSeconds);
  send_sync_reported(site::kEepromRequest, proto::kGroupEeprom, kReadRequest);
  // A UART with a receive FIFO hands the 11-byte reply over in parts (a
  // 16550A wakes the reader at 8 bytes), so the reads go on until a reply
  // is taken or the wait is used up.
  timeval wait{0, kReplyWaitUs};
  if (!line_readable(wait)) return 0;
  do {
    if (!read_key_data_reported(site::kEepromReadFailed, site::kEepromNoData)) return 0;
  } while (eeprom_ready == 0 && line_readable(wait));
  if (buf != nullptr) std::memcpy(buf, eeprom_data, kMacBytes);
  return eeprom_ready;
}
