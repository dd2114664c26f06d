// The controller's clock, set from the system's local time.
#include <time.h>

#include <array>

#include "link/link.h"
#include "link/protocol.h"

namespace {

constexpr int kClockNumber = 1524;
constexpr int kKind7YearBase = 100;  // kind 7 counts years from 2000, tm from 1900
constexpr int kKind7FirstMonth = 1;  // kind 7 counts months from 1, tm from 0

using ClockFields = std::array<uint8_t, 6>;

uint8_t low_byte(int value) { return static_cast<uint8_t>(value); }

ClockFields kind7_fields(const tm &local, int zero_seconds) {
  return {low_byte(local.tm_year - kKind7YearBase), low_byte(local.tm_mon + kKind7FirstMonth),
          low_byte(local.tm_mday),                  low_byte(local.tm_hour),
          low_byte(local.tm_min),                   low_byte(zero_seconds != 0 ? 0 : local.tm_sec)};
}

// Kinds 3 and 4 take the broken-down time as it is.
ClockFields raw_fields(const tm &local) {
  return {low_byte(local.tm_year), low_byte(local.tm_mon), low_byte(local.tm_mday),
          low_byte(local.tm_hour), low_byte(local.tm_min), low_byte(local.tm_sec)};
}

}  // namespace

void set_date_time(int offset, int zero_seconds) {
  const time_t when = time(nullptr) + offset;
  const tm *local = localtime(&when);
  if (local == nullptr) return;
  switch (finfo.stb) {
    case 7:
      send_plain_reported("set_date_time", kClockNumber, proto::kCmdClock7,
                          kind7_fields(*local, zero_seconds));
      return;
    default:
      send_plain(proto::kCmdClock34, raw_fields(*local));
      return;
  }
}
