// Kind 7: plain frames; keys under header 0x11, mode reports under 0x12.
#pragma once

#include "keys/scan.h"
#include "link/protocol.h"

namespace keyscan {

struct PlainModeKeys {
  enum Kind : uint8_t { kAck, kKey, kMode };
  static constexpr PlainHeader kHeaders[] = {
      {proto::kReplyAck, kAck, 4},
      {proto::kReplyKey, kKey, 5},
      {proto::kReplyMode, kMode, 4},
  };
  static constexpr int kModeByte = 2;

  static Head classify(std::span<const uint8_t> held) {
    Head head = plain_head(held, kHeaders);
    head.status = head.is == HeadIs::frame && head.kind == kMode;
    return head;
  }

  // The mode report counts when first seen; its checksum only decides
  // whether the status also becomes a key.
  static Found at_head(uint8_t kind, std::span<const uint8_t> held) {
    if (kind != kMode) return found(FoundIs::nothing);
    return found(FoundIs::mode_report, 0, held[kModeByte]);
  }

  static bool checksum_ok(std::span<const uint8_t> frame) { return plain_checksum_ok(frame); }

  static Found decode(uint8_t kind, std::span<const uint8_t> frame) {
    switch (kind) {
      case kKey: {
        bool known_model = true;
        return plain_key(frame, known_model);
      }
      case kMode: return found(FoundIs::status_frame);
      default: return found(FoundIs::acknowledgement);
    }
  }

  static constexpr Site unknown_message() { return site::kBareLine; }
  static constexpr Site checksum_message() { return site::kBareLine; }
};

}  // namespace keyscan
