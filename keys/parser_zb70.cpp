// Kinds 1 and 2: synchronised frames whose payload is a row of raw key codes.
#include "keys/keys.h"
#include "keys/scan.h"
#include "link/protocol.h"
#include "link/report.h"
#include "power/power.h"

namespace {

using namespace keyscan;

enum Kind : uint8_t { kKey, kReboot, kIgnored };

constexpr char kName[] = "process_kbdbuf_zb70";
constexpr int kPayload = 3;

Head classify(std::span<const uint8_t> held) {
  if (is_skip_byte(held[0])) return kSkippedByte;
  const SyncHead sync = sync_head(held);
  if (!sync.found) return kUnknownHead;
  // Frames of other types, the reboot command among them, are taken off
  // whole so that the frames behind them still reach us.
  switch (sync.type) {
    case proto::kTypeKey: return frame_head(kKey, sync.length);
    case proto::kTypeReboot: return frame_head(kReboot, sync.length);
    default: return frame_head(kIgnored, sync.length);
  }
}

void at_head(uint8_t kind, std::span<const uint8_t>) {
  if (kind == kReboot) report_to(stderr, kName, 2020, "Do not support reboot command\n");
}

// The table of these kinds holds commands as well as keys.
void act_on_code(uint8_t raw) {
  if (raw >= kbd_key_count) return;
  switch (keys[raw]) {
    case kReleaseMarker: post_remote_release(); break;
    case kSleepRequest: set_sleep_mode(1); break;
    case kWakeRequest: set_sleep_mode(0); break;
    case kPowerOffRequest: set_power_off(); break;
    default: post_remote_press(raw); break;
  }
  bSetFrontKey = 0;
}

void act(uint8_t kind, std::span<const uint8_t> frame) {
  if (kind != kKey) return;
  for (uint8_t raw : frame.subspan(kPayload, frame.size() - kPayload - 1)) act_on_code(raw);
}

constexpr Dialect kZb70{classify, at_head, sync_checksum_ok, act, {kName, 2038}, {kName, 2061}};

}  // namespace

void process_kbdbuf_zb70() { scan_received(kZb70); }
