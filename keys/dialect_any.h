// Every dialect behind one scanner: each step asks the dialect at hand. The
// build for size (the box's) scans with this one loop in place of one loop
// per dialect, which costs a switch per step and spares three copies.
#pragma once

#include "keys/dialect_plain.h"
#include "keys/dialect_sync_rows.h"
#include "keys/dialect_sync_status.h"
#include "keys/scan.h"

namespace keyscan {

class AnyDialect {
 public:
  explicit AnyDialect(DialectIs is) : is_(is) {}

  int least() const {
    return with_dialect([](auto d) { return d.least(); });
  }
  Head classify(std::span<const uint8_t> held) const {
    return with_dialect([&](auto d) { return d.classify(held); });
  }
  Found at_head(uint8_t kind, std::span<const uint8_t> held) const {
    return with_dialect([&](auto d) { return d.at_head(kind, held); });
  }
  bool checksum_ok(std::span<const uint8_t> frame) const {
    return with_dialect([&](auto d) { return d.checksum_ok(frame); });
  }
  Found decode(uint8_t kind, std::span<const uint8_t> frame) const {
    return with_dialect([&](auto d) { return d.decode(kind, frame); });
  }
  Site unknown_message() const {
    return with_dialect([](auto d) { return d.unknown_message(); });
  }
  Site checksum_message() const {
    return with_dialect([](auto d) { return d.checksum_message(); });
  }

 private:
  // DialectIs::none never gets here: process_kbdbuf stops before scanning.
  template <typename Op>
  auto with_dialect(Op op) const -> decltype(op(SyncStatusKeys{})) {
    switch (is_) {
      case DialectIs::sync_key_rows: return op(SyncKeyRows{});
      case DialectIs::plain_power_keys:
      case DialectIs::plain_mode_keys:
        return op(PlainHeldKeys{{is_ == DialectIs::plain_power_keys ? &kPowerRows : &kModeRows}});
      case DialectIs::sync_status_keys:
      case DialectIs::none: break;
    }
    return op(SyncStatusKeys{});
  }

  DialectIs is_;
};

}  // namespace keyscan
