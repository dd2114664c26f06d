// Kinds 1 and 2: synchronised frames whose payload is a row of raw key codes.
#pragma once

#include "keys/scan.h"
#include "link/protocol.h"
#include "link/report.h"

namespace keyscan {

struct SyncKeyRows {
  enum Kind : uint8_t { kKey, kReboot, kIgnored };
  static constexpr int kPayload = 3;

  static int least() { return least_key_frame(); }

  static Head classify(std::span<const uint8_t> held) {
    const SyncHead sync = sync_head(held);
    if (sync.is != HeadIs::frame) return {sync.is, 0, 0, false};
    // Frames of other types, the reboot command among them, are taken off
    // whole so that the frames behind them still reach us.
    switch (sync.type) {
      case proto::kTypeKey: return frame_head(kKey, sync.length);
      case proto::kTypeReboot: return status_head(kReboot, sync.length);
      default: return frame_head(kIgnored, sync.length);
    }
  }

  static Found at_head(uint8_t kind, std::span<const uint8_t>) {
    if (kind == kReboot) report(site::kRowsReboot, "Do not support reboot command\n");
    return found(FoundIs::nothing);
  }

  static bool checksum_ok(std::span<const uint8_t> frame) { return sync_checksum_ok(frame); }

  static Found decode(uint8_t kind, std::span<const uint8_t> frame) {
    if (kind != kKey) return found(FoundIs::ignored);
    return found_bytes(FoundIs::code_row, frame.subspan(kPayload, frame.size() - kPayload - 1));
  }

  static constexpr Site unknown_message() { return site::kRowsUnknownHead; }
  static constexpr Site checksum_message() { return site::kRowsChecksum; }
};

}  // namespace keyscan
