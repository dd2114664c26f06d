// The controller's clock, set from the system's local time.
#include <time.h>

#include "link/link.h"
#include "link/protocol.h"
#include "power/power.h"

// A family without a clock format of its own takes the broken-down time as
// it is, in the clock command of kinds 3 and 4. The time is read through
// clock_gettime, as every other clock of the library is: one C library
// entry fewer for the box to bind.
void set_date_time(int offset, int zero_seconds) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const time_t when = now.tv_sec + offset;
  const tm *local = localtime(&when);
  if (local == nullptr) return;
  if (const auto op = power_ops().set_clock) {
    op(*local, zero_seconds);
    return;
  }
  const uint8_t fields[] = {low_byte(local->tm_year), low_byte(local->tm_mon),
                            low_byte(local->tm_mday), low_byte(local->tm_hour),
                            low_byte(local->tm_min),  low_byte(local->tm_sec)};
  send_plain(proto::kCmdClock34, fields);
}
