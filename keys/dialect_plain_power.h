// Kinds 3 and 4: plain frames; keys under header 0x12, power reports under 0x13.
#pragma once

#include <cstdio>

#include "keys/scan.h"
#include "link/protocol.h"

namespace keyscan {

struct PlainPowerKeys {
  enum Kind : uint8_t { kAck, kKey, kPower };
  static constexpr PlainHeader kHeaders[] = {
      {proto::kReplyAck, kAck, 4},
      {proto::kReplyMode, kKey, kAtLeastMinFrame},
      {proto::kReplyIdentity, kPower, 4},
  };
  static constexpr int kPowerByte = 2;

  static Head classify(std::span<const uint8_t> held) {
    Head head = plain_head(held, kHeaders);
    head.status = head.is == HeadIs::frame && head.kind == kPower;
    return head;
  }

  // The power report counts when first seen; its checksum only decides
  // whether the status frame behind it is found too.
  static Found at_head(uint8_t kind, std::span<const uint8_t> held) {
    if (kind != kPower) return found(FoundIs::nothing);
    return found(FoundIs::power_report, 0, held[kPowerByte]);
  }

  static bool checksum_ok(std::span<const uint8_t> frame) { return plain_checksum_ok(frame); }

  static Found decode(uint8_t kind, std::span<const uint8_t> frame) {
    switch (kind) {
      case kKey: {
        bool known_model = true;
        const Found f = plain_key(frame, known_model);
        if (!known_model) std::fprintf(stderr, "Unknown front model\n");
        return f;
      }
      case kPower: return found(FoundIs::status_frame);
      default: return found(FoundIs::acknowledgement);
    }
  }

  static constexpr Site unknown_message() { return site::kBareLine; }
  static constexpr Site checksum_message() { return site::kBareLine; }
};

}  // namespace keyscan
