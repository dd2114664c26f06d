// Kinds 1 and 2: synchronised frames whose payload is a row of raw key codes.
#include "keys/scan.h"
#include "link/protocol.h"
#include "link/report.h"

namespace keyscan {

namespace {

enum Kind : uint8_t { kKey, kReboot, kIgnored };

// The message sites keep the names the box's logs have always shown.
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

Found at_head(uint8_t kind, std::span<const uint8_t>) {
  if (kind == kReboot) report_to(stderr, kName, 2020, "Do not support reboot command\n");
  return found(FoundIs::nothing);
}

Found decode(uint8_t kind, std::span<const uint8_t> frame) {
  if (kind != kKey) return found(FoundIs::ignored);
  return found_bytes(FoundIs::code_row, frame.subspan(kPayload, frame.size() - kPayload - 1));
}

}  // namespace

const Dialect kSyncKeyRows{classify, at_head, sync_checksum_ok, decode, {kName, 2038}, {kName, 2061}};

}  // namespace keyscan
