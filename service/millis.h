// The service's one clock and the type of every time taken from it. On the
// box `long` is 32 bits, and milliseconds of CLOCK_MONOTONIC outgrow it after
// 24.8 days of uptime; a set-top box runs for months.
#pragma once

#include <time.h>

#include <climits>
#include <cstdint>

namespace paneld {

using Millis = std::int64_t;

// Generic in the seconds' type so that the tests can give it the box's
// 32-bit seconds: widened before the product, which is where a 32-bit
// `long` wraps.
template <typename Seconds>
constexpr Millis millis_of(Seconds seconds, long nanoseconds) {
  return static_cast<Millis>(seconds) * 1000 + nanoseconds / 1000000;
}

inline Millis now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return millis_of(t.tv_sec, t.tv_nsec);
}

// What is left until a deadline, as poll takes it: never negative, and a
// deadline beyond poll's int waits as long as poll can.
constexpr int poll_ms(Millis left) {
  if (left <= 0) return 0;
  return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

}  // namespace paneld
