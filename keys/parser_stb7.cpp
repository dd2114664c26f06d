// Kind 7: plain frames; keys under header 0x11, mode reports under 0x12.
#include "keys/keys.h"
#include "keys/scan.h"
#include "link/protocol.h"
#include "power/power.h"

namespace {

using namespace keyscan;

enum Kind : uint8_t { kAck, kKey, kMode };

constexpr PlainHeader kHeaders[] = {
    {proto::kReplyAck, kAck, 4},
    {proto::kReplyKey, kKey, 5},
    {proto::kReplyMode, kMode, 4},
};

constexpr int kModeByte = 2;

Head classify(std::span<const uint8_t> held) { return plain_head(held, kHeaders); }

// The mode report is acted on when first seen; its checksum only decides
// whether the status also becomes a key.
void at_head(uint8_t kind, std::span<const uint8_t> held) {
  if (kind != kMode) return;
  switch (held[kModeByte]) {
    case proto::kModeSleep: pending_key = kReportSleep; return;
    case proto::kModeNormal: pending_key = kReportNormal; return;
    case proto::kModePowerOff: set_power_off(); return;
    default: return;
  }
}

void act(uint8_t kind, std::span<const uint8_t> frame) {
  switch (kind) {
    case kKey: post_plain_key(frame); return;
    case kMode: post_status(); return;
    default: return;
  }
}

constexpr Dialect kStb7{classify, at_head, plain_checksum_ok, act, {nullptr, 0}, {nullptr, 0}};

}  // namespace

void process_kbdbuf_stb7() { scan_received(kStb7); }
