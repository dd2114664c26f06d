// Effects of the received frames, in the order they were found.
#include "keys/dialect_any.h"
#include "keys/dialect_plain.h"
#include "keys/dialect_sync_rows.h"
#include "keys/dialect_sync_status.h"
#include "keys/keys.h"
#include "link/link.h"
#include "link/protocol.h"
#include "link/report.h"
#include "power/power.h"

int32_t bSetFrontKey;

namespace {

using keyscan::Found;
using keyscan::FoundIs;

constexpr uint32_t kNoHeadPost = 0;
// key_posts() after a status head posted (kinds 3, 4: set_sleep_mode's 48
// or 49), so the status frame behind it gives that one event, not a second.
uint32_t head_post = kNoHeadPost;

void note_source(uint8_t source) { bSetFrontKey = source == keyscan::kSourceFront ? 1 : 0; }

FRONT_HOT void post_press(const Found &f) {
  post_key_press(f.value, f.source == keyscan::kSourceFront ? kEventFrontPress : kEventRemotePress);
  note_source(f.source);
}

void post_release(const Found &f) {
  if (f.source == keyscan::kSourceFront)
    post_front_release();
  else
    post_remote_release();
  note_source(f.source);
}

// The table of kinds 1 and 2 holds commands as well as keys.
void apply_code(uint8_t raw) {
  if (raw >= kbd_key_count) return;
  switch (keys[raw]) {
    case kReleaseMarker: post_remote_release(); break;
    case kSleepRequest: set_sleep_mode(1); break;
    case kWakeRequest: set_sleep_mode(0); break;
    case kPowerOffRequest: set_power_off(); break;
    default: post_key_press(raw, kEventRemotePress); break;
  }
  bSetFrontKey = 0;
}

void apply_power_report(uint8_t report) {
  head_post = kNoHeadPost;
  const uint32_t before = key_posts();
  switch (report) {
    case proto::kReport34Wake: set_sleep_mode(0); break;
    case proto::kReport34Sleep: set_sleep_mode(1); break;
    case proto::kModePowerOff: set_power_off(); break;
    default: break;
  }
  if (key_posts() != before) head_post = key_posts();
}

void apply_mode_report(uint8_t mode) {
  switch (mode) {
    case proto::kModeSleep: store_pending_code(kReportSleep); return;
    case proto::kModeNormal: store_pending_code(kReportNormal); return;
    case proto::kModePowerOff: set_power_off(); return;
    default: return;
  }
}

// The controller's own word on its mode, said and handed over as an event
// wherever it comes in the line's reads.
void apply_mode_line(uint8_t mode) {
  if (mode == proto::kModePowerOff) {
    set_power_off();
    return;
  }
  if (!keyscan::is_mode_byte(mode)) return;
  const bool normal = mode == proto::kModeNormal;
  std::printf("%s Mode\n", normal ? "Normal" : "Sleep");
  post_mode_report(normal ? kReportNormal : kReportSleep);
}

// A status frame passes the code its head left in pending_key through keys
// again; the single slot this replaces kept one event for the two.
void apply_status_frame() {
  const uint32_t posted_at = head_post;
  head_post = kNoHeadPost;
  if (posted_at != kNoHeadPost &&
      replace_newest_press(posted_at, static_cast<uint8_t>(keys[pending_key])))
    return;
  post_remote_press(pending_key);
}

// Inlined into each dialect's loop, as the scan is; the rarer effects stay calls.
FRONT_HOT void apply_found(const Found &f) {
  switch (f.is) {
    case FoundIs::key_press: post_press(f); return;
    case FoundIs::key_release: post_release(f); return;
    case FoundIs::key_source: note_source(f.source); return;
    case FoundIs::code_row:
      for (uint8_t raw : f.bytes) apply_code(raw);
      return;
    case FoundIs::power_report: apply_power_report(f.value); return;
    case FoundIs::mode_line: apply_mode_line(f.value); return;
    case FoundIs::mode_report: apply_mode_report(f.value); return;
    case FoundIs::acknowledgement: report_ack_status(f.value); return;
    case FoundIs::identity: report_identity(f.bytes); return;
    case FoundIs::device_report: report_devices(f.value); return;
    case FoundIs::status_frame: apply_status_frame(); return;
    case FoundIs::eeprom_data: take_eeprom_reply(f.bytes); return;
    case FoundIs::nothing:
    case FoundIs::ignored: return;
  }
}

struct ApplyFound {
  FRONT_HOT void operator()(const Found &f) const { apply_found(f); }
};

// The dialect scans are compiled here, beside the applier, so that its
// work on each frame is inlined into their loops. A build for size has the
// one loop that asks the dialect at each step.
void scan_and_apply(const keyscan::DialectIs dialect) {
  using keyscan::DialectIs;
  using keyscan::scan_with;
  constexpr ApplyFound apply;
#ifdef __OPTIMIZE_SIZE__
  scan_with(keyscan::AnyDialect(dialect), apply);
#else
  switch (dialect) {
    case DialectIs::sync_key_rows: scan_with(keyscan::SyncKeyRows{}, apply); return;
    case DialectIs::plain_power_keys: scan_with(keyscan::PlainPowerKeys{}, apply); return;
    case DialectIs::plain_mode_keys: scan_with(keyscan::PlainModeKeys{}, apply); return;
    case DialectIs::sync_status_keys: scan_with(keyscan::SyncStatusKeys{}, apply); return;
    case DialectIs::none: return;
  }
#endif
}

}  // namespace

void process_kbdbuf() {
  const keyscan::DialectIs dialect = keyscan::dialect_of(family());
  if (dialect == keyscan::DialectIs::none) {
    report(site::kNoParser, "Can not support stb %d\n", static_cast<int8_t>(finfo.stb));
    return;
  }
  scan_and_apply(dialect);
}

void reset_apply_state() {
  bSetFrontKey = 0;
  head_post = kNoHeadPost;
}
