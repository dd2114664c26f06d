// The plain-frame dialects: acknowledgements, key frames, status reports,
// identity and device reports, each under a header byte of its own. Kinds 3
// and 4 send keys under 0x12 and power reports under 0x13; kind 7 keys under
// 0x11 and mode reports under 0x12.
#pragma once

#include <cstdio>

#include "keys/scan.h"
#include "link/protocol.h"

namespace keyscan {

// Kinds from 1: 0 is kNoModeAside.
enum PlainKind : uint8_t {
  kPlainKey = 1,
  kPlainAck,
  kPlainPower,
  kPlainMode,
  kPlainIdentity,
  kPlainDevices
};

// Every head a plain controller sends, replies among them: a reply means the
// same wherever the line's reads happen to start. Key frames first: they
// are most of what comes.
struct PlainRows {
  PlainHeader headers[5];
  uint8_t count;
  bool warns_unknown_model;  // kinds 3, 4 say so when a key frame meets an unknown front model
  constexpr std::span<const PlainHeader> rows() const { return {headers, count}; }
};

// Kinds 3 and 4 send keys under the mode report's header, where only
// 12 04 A3/A4 is a mode report, and power reports under the identity's.
inline constexpr PlainRows kPowerRows{
    {{proto::kReplyMode, kPlainKey, kAtLeastMinFrame, kPlainMode},
     {proto::kReplyAck, kPlainAck, 4, kNoModeAside},
     {proto::kReplyIdentity, kPlainPower, 4, kNoModeAside},
     {proto::kReplyDevices, kPlainDevices, kAnyLength, kNoModeAside}},
    4,
    true};

inline constexpr PlainRows kModeRows{
    {{proto::kReplyKey, kPlainKey, 5, kNoModeAside},
     {proto::kReplyAck, kPlainAck, 4, kNoModeAside},
     {proto::kReplyMode, kPlainMode, 4, kNoModeAside},
     {proto::kReplyIdentity, kPlainIdentity, kAnyLength, kNoModeAside},
     {proto::kReplyDevices, kPlainDevices, kAnyLength, kNoModeAside}},
    5,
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

  // A plain controller's replies are four bytes long, shorter than the key
  // frames of kinds 3 and 4: a lone reply is heard when it comes, not when
  // the next byte does.
  static constexpr int least() { return kHeadBytes; }

  Head classify(std::span<const uint8_t> held) const {
    Head head = plain_head(held, rows.get().rows());
    head.status = head.is == HeadIs::frame && (head.kind == kPlainPower || head.kind == kPlainMode);
    return head;
  }

  // A status report counts when first seen; its checksum only decides
  // whether the status frame behind it is found too.
  static Found at_head(uint8_t kind, std::span<const uint8_t> held) {
    switch (kind) {
      case kPlainPower: return found(FoundIs::power_report, 0, held[kPlainStatusByte]);
      case kPlainMode: return found(FoundIs::mode_line, 0, held[kPlainStatusByte]);
      default: return found(FoundIs::nothing);
    }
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
      case kPlainPower: return found(FoundIs::status_frame);
      case kPlainAck: return found(FoundIs::acknowledgement, 0, frame[kPlainStatusByte]);
      case kPlainIdentity: return found_bytes(FoundIs::identity, frame);
      case kPlainDevices: return found(FoundIs::device_report, 0, frame[kPlainStatusByte]);
      default: return found(FoundIs::ignored);
    }
  }

  // Kind 7's controller never starts a read inside a frame: a read that
  // begins with no head it knows is noise from end to end.
  bool knows_header(uint8_t byte) const { return plain_header_known(byte, rows.get().rows()); }

  static constexpr Site unknown_message() { return site::kBareLine; }
  static constexpr Site checksum_message() { return site::kBareLine; }
};

using PlainPowerKeys = PlainKeys<FixedRows<kPowerRows>>;
using PlainModeKeys = PlainKeys<FixedRows<kModeRows>>;
using PlainHeldKeys = PlainKeys<HeldRows>;

}  // namespace keyscan
