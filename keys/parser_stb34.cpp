// Kinds 3 and 4: plain frames; keys under header 0x12, power reports under 0x13.
#include <cstdio>

#include "keys/keys.h"
#include "keys/scan.h"
#include "link/protocol.h"
#include "power/power.h"

namespace {

using namespace keyscan;

enum Kind : uint8_t { kAck, kKey, kPower };

constexpr PlainHeader kHeaders[] = {
    {proto::kReplyAck, kAck, 4},
    {proto::kReplyMode, kKey, kAtLeastMinFrame},
    {proto::kReplyIdentity, kPower, 4},
};

constexpr int kPowerByte = 2;

Head classify(std::span<const uint8_t> held) { return plain_head(held, kHeaders); }

// The power report is acted on when first seen; its checksum only decides
// whether the code set_sleep_mode posted is passed on once more.
void at_head(uint8_t kind, std::span<const uint8_t> held) {
  if (kind != kPower) return;
  switch (held[kPowerByte]) {
    case proto::kReport34Wake: set_sleep_mode(0); return;
    case proto::kReport34Sleep: set_sleep_mode(1); return;
    case proto::kModePowerOff: set_power_off(); return;
    default: return;
  }
}

void act(uint8_t kind, std::span<const uint8_t> frame) {
  switch (kind) {
    case kKey:
      if (!post_plain_key(frame)) std::fprintf(stderr, "Unknown front model\n");
      return;
    case kPower: post_status(); return;
    default: return;
  }
}

constexpr Dialect kStb34{classify, at_head, plain_checksum_ok, act, {nullptr, 0}, {nullptr, 0}};

}  // namespace

void process_kbdbuf_stb34() { scan_received(kStb34); }
