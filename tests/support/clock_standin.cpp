// A stand-in clock, preloaded into front_paneld by the host tests: the
// monotonic clock reads FRONT_TEST_MONOTONIC_SHIFT seconds ahead, so that a
// test meets the service at an uptime of weeks without waiting for it.
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>

extern "C" int clock_gettime(clockid_t clock, struct timespec *t) {
  using ClockFn = int (*)(clockid_t, struct timespec *);
  static const auto real = reinterpret_cast<ClockFn>(dlsym(RTLD_NEXT, "clock_gettime"));
  const int r = real(clock, t);
  const char *shift = getenv("FRONT_TEST_MONOTONIC_SHIFT");
  if (r == 0 && clock == CLOCK_MONOTONIC && shift != nullptr) t->tv_sec += atol(shift);
  return r;
}
