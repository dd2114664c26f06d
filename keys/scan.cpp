// The scanner's loop and the pieces the dialects share.
#include "keys/scan.h"

#include <cstdio>

#include "keys/keys.h"
#include "link/link.h"
#include "link/protocol.h"
#include "link/report.h"

namespace keyscan {

namespace {

// Plain layout: header, length, payload, checksum.
constexpr int kPlainLengthByte = 1;
// Synchronised layout: 0xAA, 0xDF, type|length, payload, XOR of bytes 1 on.
constexpr int kSyncTypeByte = 2;
constexpr int kSyncOverhead = 4;
constexpr uint8_t kLowNibble = 0x0F;

// Kinds 3, 4 and 7 send these lengths with a real checksum; every other
// length carries a zero in the checksum's place.
bool summed_length(size_t length) {
  switch (length) {
    case 4: case 5: case 7: return true;
    default: return false;
  }
}

// A plain key frame carries its source in the low nibble of byte 2 and the
// press or release in the high nibble.
constexpr int kModel1Source = 2;
constexpr int kModel1Raw = 3;
// Model 2 sends only remote keys: byte 3 says press or release, byte 4 the code.
constexpr int kModel2Action = 3;
constexpr int kModel2Raw = 4;
constexpr uint8_t kModel2Press = 0x00;
constexpr uint8_t kModel2Release = 0x80;

Found model1_key(std::span<const uint8_t> frame) {
  const uint8_t source = frame[kModel1Source] & kLowNibble;
  if (source != kSourceRemote && source != kSourceFront) return found(FoundIs::ignored);
  if ((frame[kModel1Source] >> 4) != 0) return found(FoundIs::key_release, source);
  return found(FoundIs::key_press, source, frame[kModel1Raw]);
}

Found model2_key(std::span<const uint8_t> frame) {
  const uint8_t action = frame[kModel2Action];
  if (action == kModel2Release) return found(FoundIs::key_release, kSourceRemote);
  // A 4-byte frame has its checksum where the code would be: no key in it.
  if (action == kModel2Press && frame.size() > kModel2Raw)
    return found(FoundIs::key_press, kSourceRemote, frame[kModel2Raw]);
  return found(FoundIs::key_source, kSourceRemote);
}

}  // namespace

void report_unknown_head(const Site &site, uint8_t byte) {
  if (site.op != nullptr) {
    report_to(stderr, site.op, site.number, "??? unknown header(0x%02x) type. skip one byte\n", byte);
    return;
  }
  std::fprintf(stderr, "??? unknown header(0x%02x) type. skip one byte\n", byte);
}

void report_checksum_error(const Site &site) {
  if (site.op != nullptr) {
    report_to(stderr, site.op, site.number, "checksum error\n");
    return;
  }
  std::fprintf(stderr, "checksum error\n");
}

bool is_skip_byte(uint8_t byte) {
  for (uint8_t skip : proto::kSkipBytes)
    if (byte == skip) return true;
  return false;
}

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

Head plain_head(std::span<const uint8_t> held, std::span<const PlainHeader> table) {
  const uint8_t length = held[kPlainLengthByte];
  for (const PlainHeader &h : table) {
    if (h.header != held[0]) continue;
    const bool fits = h.length == kAtLeastMinFrame
                          ? length >= finfo.min_frame && length >= kHeadBytes
                          : length == h.length;
    return fits ? frame_head(h.kind, length) : kUnknownHead;
  }
  return kUnknownHead;
}

SyncHead sync_head(std::span<const uint8_t> held) {
  if (held[0] != proto::kSync || held[1] != proto::kFromPanel) return {false, 0, 0};
  const uint8_t b = held[kSyncTypeByte];
  return {true, static_cast<uint8_t>(b >> 4), (b & kLowNibble) + kSyncOverhead};
}

Found plain_key(std::span<const uint8_t> frame, bool &known_model) {
  known_model = true;
  switch (finfo.model) {
    case 1: return model1_key(frame);
    case 2: return model2_key(frame);
    default: known_model = false; return found(FoundIs::ignored);
  }
}

DialectScan dialect_of(int stb) {
  switch (stb) {
    case 1: case 2: return scan_sync_key_rows;
    case 3: case 4: return scan_plain_power_keys;
    case 7: return scan_plain_mode_keys;
    case 8: return scan_sync_status_keys;
    default: return nullptr;
  }
}

}  // namespace keyscan
