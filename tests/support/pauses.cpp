#include "pauses.h"

#include <errno.h>
#include <time.h>
#include <unistd.h>

#include <mutex>

namespace {

std::mutex mu;
std::vector<std::chrono::microseconds> log;

void note(std::chrono::microseconds pause) {
  std::lock_guard lock(mu);
  log.push_back(pause);
}

// The pause itself, on the clock the C library's pauses use; a signal ends
// it early, as it does theirs.
int pause_for(const timespec &wait, timespec *left) {
  const int error = clock_nanosleep(CLOCK_REALTIME, 0, &wait, left);
  if (error == 0) return 0;
  errno = error;
  return -1;
}

}  // namespace

namespace pauses {

void clear() {
  std::lock_guard lock(mu);
  log.clear();
}

size_t count() {
  std::lock_guard lock(mu);
  return log.size();
}

std::chrono::microseconds total() {
  std::lock_guard lock(mu);
  std::chrono::microseconds sum{0};
  for (auto pause : log) sum += pause;
  return sum;
}

std::vector<std::chrono::milliseconds> made(std::chrono::milliseconds least) {
  std::lock_guard lock(mu);
  std::vector<std::chrono::milliseconds> out;
  for (auto pause : log) {
    if (pause >= least) out.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(pause));
  }
  return out;
}

}  // namespace pauses

// These definitions take the place of the C library's for the whole test
// program, the library under test included.
extern "C" int usleep(useconds_t us) {
  note(std::chrono::microseconds(us));
  const timespec wait{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
  return pause_for(wait, nullptr);
}

extern "C" unsigned int sleep(unsigned int seconds) {
  note(std::chrono::seconds(seconds));
  const timespec wait{static_cast<time_t>(seconds), 0};
  timespec left{};
  if (pause_for(wait, &left) == 0) return 0;
  return static_cast<unsigned int>(left.tv_sec + (left.tv_nsec > 0 ? 1 : 0));
}

extern "C" int nanosleep(const timespec *wait, timespec *left) {
  note(std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::seconds(wait->tv_sec) + std::chrono::nanoseconds(wait->tv_nsec)));
  return pause_for(*wait, left);
}
