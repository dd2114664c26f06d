// The plain-frame dialects: acknowledgements, key frames and one status
// report, each under a header byte of its own. Kinds 3 and 4 send keys under
// 0x12 and power reports under 0x13; kind 7 keys under 0x11 and mode reports
// under 0x12.
#pragma once

#include <cstdio>

#include "keys/scan.h"
#include "link/protocol.h"

namespace keyscan {

enum PlainKind : uint8_t { kPlainAck, kPlainKey, kPlainStatus };

struct PlainRows {
  PlainHeader headers[3];
  FoundIs status_report;     // what the status head reports
  bool warns_unknown_model;  // kinds 3, 4 say so when a key frame meets an unknown front model
};

inline constexpr PlainRows kPowerRows{{{proto::kReplyAck, kPlainAck, 4},
                                       {proto::kReplyMode, kPlainKey, kAtLeastMinFrame},
                                       {proto::kReplyIdentity, kPlainStatus, 4}},
                                      FoundIs::power_report,
                                      true};

inline constexpr PlainRows kModeRows{{{proto::kReplyAck, kPlainAck, 4},
                                      {proto::kReplyKey, kPlainKey, 5},
                                      {proto::kReplyMode, kPlainStatus, 4}},
                                     FoundIs::mode_report,
                                     false};

// Where a plain dialect finds its rows: fixed in its type, so that a loop
// compiled for one dialect has them in place, or held as data, so that the
// box's one loop for every dialect carries one copy of this code.
template <const PlainRows &Rows>
struct FixedRows {
  static constexpr const PlainRows &get() { return Rows; }
};
struct HeldRows {
  const PlainRows *rows;
  const PlainRows &get() const { return *rows; }
};

template <typename RowsOf>
struct PlainKeys {
  static constexpr int kStatusByte = 2;
  [[no_unique_address]] RowsOf rows;

  Head classify(std::span<const uint8_t> held) const {
    Head head = plain_head(held, rows.get().headers);
    head.status = head.is == HeadIs::frame && head.kind == kPlainStatus;
    return head;
  }

  // The status report counts when first seen; its checksum only decides
  // whether the status frame behind it is found too.
  Found at_head(uint8_t kind, std::span<const uint8_t> held) const {
    if (kind != kPlainStatus) return found(FoundIs::nothing);
    return found(rows.get().status_report, 0, held[kStatusByte]);
  }

  static bool checksum_ok(std::span<const uint8_t> frame) { return plain_checksum_ok(frame); }

  Found decode(uint8_t kind, std::span<const uint8_t> frame) const {
    switch (kind) {
      case kPlainKey: {
        bool known_model = true;
        const Found f = plain_key(frame, known_model);
        if (rows.get().warns_unknown_model && !known_model)
          std::fprintf(stderr, "Unknown front model\n");
        return f;
      }
      case kPlainStatus: return found(FoundIs::status_frame);
      default: return found(FoundIs::acknowledgement);
    }
  }

  static constexpr Site unknown_message() { return site::kBareLine; }
  static constexpr Site checksum_message() { return site::kBareLine; }
};

using PlainPowerKeys = PlainKeys<FixedRows<kPowerRows>>;
using PlainModeKeys = PlainKeys<FixedRows<kModeRows>>;
using PlainHeldKeys = PlainKeys<HeldRows>;

}  // namespace keyscan
