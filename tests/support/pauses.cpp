#include "pauses.h"

#include <time.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<size_t> made{0};
std::atomic<long long> made_us{0};

void note(long long us) {
  made.fetch_add(1);
  made_us.fetch_add(us);
}

}  // namespace

namespace pauses {

void clear() {
  made = 0;
  made_us = 0;
}

size_t count() { return made.load(); }

std::chrono::microseconds total() { return std::chrono::microseconds(made_us.load()); }

}  // namespace pauses

// These definitions take the place of the C library's for the whole test
// program, the library under test included, and keep their meaning: a
// signal ends the pause early, as it does the C library's.
extern "C" int usleep(useconds_t us) {
  note(us);
  const timespec wait{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
  return nanosleep(&wait, nullptr);
}

extern "C" unsigned int sleep(unsigned int seconds) {
  note(static_cast<long long>(seconds) * 1000000);
  const timespec wait{static_cast<time_t>(seconds), 0};
  timespec left{};
  if (nanosleep(&wait, &left) == 0) return 0;
  return static_cast<unsigned int>(left.tv_sec + (left.tv_nsec > 0 ? 1 : 0));
}
