// Kind 8: synchronised key, status and EEPROM read frames.
#pragma once

#include <cstdio>

#include "keys/scan.h"
#include "link/link.h"
#include "link/protocol.h"

namespace keyscan {

struct SyncStatusKeys {
  enum Kind : uint8_t { kKey, kStatus, kEeprom, kIgnored };
  static constexpr int kSourceByte = 3;
  static constexpr int kKeyByte = 4;
  static constexpr int kStatusByte = 3;
  static constexpr int kEepromFirst = 4;  // bytes 4 to 9 are the six bytes read
  static constexpr size_t kEepromBytes = 6;
  static constexpr uint8_t kFirstOverRange = 0x80;

  static Kind kind_of(uint8_t type) {
    switch (type) {
      case proto::kTypeKey: return kKey;
      case proto::kTypeStatus: return kStatus;
      case proto::kTypeEeprom: return kEeprom;
      default: return kIgnored;
    }
  }

  static int least() { return least_key_frame(); }

  static Head classify(std::span<const uint8_t> held) {
    const SyncHead sync = sync_head(held);
    if (sync.is != HeadIs::frame) return {sync.is, 0, 0, false};
    const Kind kind = kind_of(sync.type);
    return kind == kStatus ? status_head(kind, sync.length) : frame_head(kind, sync.length);
  }

  static Found at_head(uint8_t kind, std::span<const uint8_t> held) {
    if (kind != kStatus) return found(FoundIs::nothing);
    return found(FoundIs::mode_report, 0, held[kStatusByte]);
  }

  static bool checksum_ok(std::span<const uint8_t> frame) { return sync_checksum_ok(frame); }

  // The controller reports a release as the complement of the key pressed,
  // and repeats it; only the first one counts.
  static Found decode_key(std::span<const uint8_t> frame) {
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
  static Found decode_eeprom(std::span<const uint8_t> frame) {
    if (frame.size() < kEepromFirst + kEepromBytes + 1) return found(FoundIs::ignored);
    return found_bytes(FoundIs::eeprom_data, frame.subspan(kEepromFirst, kEepromBytes));
  }

  static Found decode(uint8_t kind, std::span<const uint8_t> frame) {
    switch (kind) {
      case kKey: return decode_key(frame);
      case kStatus: return found(FoundIs::status_frame);
      case kEeprom: return decode_eeprom(frame);
      default: return found(FoundIs::ignored);
    }
  }

  static constexpr Site unknown_message() { return site::kBareLine; }
  static constexpr Site checksum_message() { return site::kStatusChecksum; }
};

}  // namespace keyscan
