// The scanner's loop and the pieces the dialects share.
#include "keys/scan.h"

#include "keys/keys.h"
#include "link/link.h"
#include "link/protocol.h"
#include "link/report.h"

namespace keyscan {

namespace {

// Synchronised layout: 0xAA, 0xDF, type|length, payload, XOR of bytes 1 on.
constexpr int kSyncTypeByte = 2;
constexpr int kSyncOverhead = 4;
constexpr uint8_t kLowNibble = 0x0F;

// Kinds 3, 4 and 7 send these lengths with a real checksum; every other
// length carries a zero in the checksum's place.
bool summed_length(size_t length) {
  switch (length) {
    case 4:
    case 5:
    case 7: return true;
    default: return false;
  }
}

bool is_skip_byte(uint8_t byte) {
  for (uint8_t skip : proto::kSkipBytes)
    if (byte == skip) return true;
  return false;
}

}  // namespace

void report_unknown_head(Site site, uint8_t byte) {
  report(site, "??? unknown header(0x%02x) type. skip one byte\n", byte);
}

void report_checksum_error(Site site) { report(site, "checksum error\n"); }

bool plain_checksum_ok(std::span<const uint8_t> frame) {
  const uint8_t check = frame.back();
  if (!summed_length(frame.size())) return check == 0;
  uint8_t sum = 0;
  for (uint8_t b : frame.first(frame.size() - 1)) sum = static_cast<uint8_t>(sum + b);
  return sum == check;
}

bool sync_checksum_ok(std::span<const uint8_t> frame) {
  uint8_t x = 0;
  for (uint8_t b : frame.subspan(1, frame.size() - 2)) x ^= b;
  return x == frame.back();
}

SyncHead sync_head(std::span<const uint8_t> held) {
  if (is_skip_byte(held[0])) return {HeadIs::skipped, 0, 0};
  if (held[0] != proto::kSync || held[1] != proto::kFromPanel) return {HeadIs::unknown, 0, 0};
  const uint8_t b = held[kSyncTypeByte];
  return {HeadIs::frame, static_cast<uint8_t>(b >> 4), (b & kLowNibble) + kSyncOverhead};
}

}  // namespace keyscan
