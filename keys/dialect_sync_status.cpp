// Kind 8: synchronised key, status and EEPROM read frames.
#include <cstdio>

#include "keys/scan.h"
#include "link/link.h"
#include "link/protocol.h"

uint8_t backup_key;
uint8_t end_flag;

namespace keyscan {

namespace {

enum Kind : uint8_t { kKey, kStatus, kEeprom, kIgnored };

// The message site keeps the name the box's logs have always shown.
constexpr char kName[] = "process_kbdbuf_zb40";
constexpr int kSourceByte = 3;
constexpr int kKeyByte = 4;
constexpr int kStatusByte = 3;
constexpr int kEepromFirst = 4;  // bytes 4 to 9 are the six bytes read
constexpr size_t kEepromBytes = 6;
constexpr uint8_t kFirstOverRange = 0x80;

Kind kind_of(uint8_t type) {
  switch (type) {
    case proto::kTypeKey: return kKey;
    case proto::kTypeStatus: return kStatus;
    case proto::kTypeEeprom: return kEeprom;
    default: return kIgnored;
  }
}

Head classify(std::span<const uint8_t> held) {
  if (is_skip_byte(held[0])) return kSkippedByte;
  const SyncHead sync = sync_head(held);
  if (!sync.found) return kUnknownHead;
  const Kind kind = kind_of(sync.type);
  return kind == kStatus ? status_head(kind, sync.length) : frame_head(kind, sync.length);
}

Found at_head(uint8_t kind, std::span<const uint8_t> held) {
  if (kind != kStatus) return found(FoundIs::nothing);
  return found(FoundIs::mode_report, 0, held[kStatusByte]);
}

// The controller reports a release as the complement of the key pressed,
// and repeats it; only the first one counts.
Found decode_key(std::span<const uint8_t> frame) {
  // A frame whose payload ends before the key byte carries no key.
  if (finfo.model != 1 || frame.size() < kKeyByte + 2) return found(FoundIs::ignored);
  const uint8_t source = frame[kSourceByte] & 0x0F;
  if (source != kSourceRemote && source != kSourceFront) return found(FoundIs::ignored);
  const uint8_t k = frame[kKeyByte];
  if (k == static_cast<uint8_t>(0xFF - backup_key)) {
    if (end_flag != 0) return found(FoundIs::key_source, source);
    end_flag = 1;
    return found(FoundIs::key_release, source);
  }
  if (k >= kFirstOverRange) {
    std::printf("==dqor  err: gKbdBuf[3] is over the MAX\n");
    return found(FoundIs::key_source, source);
  }
  end_flag = 0;
  backup_key = k;
  return found(FoundIs::key_press, source, k);
}

// A reply too short to hold the six bytes carries no address.
Found decode_eeprom(std::span<const uint8_t> frame) {
  if (frame.size() < kEepromFirst + kEepromBytes + 1) return found(FoundIs::ignored);
  return found_bytes(FoundIs::eeprom_data, frame.subspan(kEepromFirst, kEepromBytes));
}

Found decode(uint8_t kind, std::span<const uint8_t> frame) {
  switch (kind) {
    case kKey: return decode_key(frame);
    case kStatus: return found(FoundIs::status_frame);
    case kEeprom: return decode_eeprom(frame);
    default: return found(FoundIs::ignored);
  }
}

struct SyncStatusKeys {
  static Head classify(std::span<const uint8_t> held) { return keyscan::classify(held); }
  static Found at_head(uint8_t kind, std::span<const uint8_t> held) {
    return keyscan::at_head(kind, held);
  }
  static bool checksum_ok(std::span<const uint8_t> frame) { return sync_checksum_ok(frame); }
  static Found decode(uint8_t kind, std::span<const uint8_t> frame) {
    return keyscan::decode(kind, frame);
  }
  static constexpr Site kUnknownMessage{nullptr, 0};
  static constexpr Site kChecksumMessage{kName, 2576};
};

}  // namespace

void scan_sync_status_keys(FoundSink sink) { scan_with<SyncStatusKeys>(sink); }

}  // namespace keyscan
