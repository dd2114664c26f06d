#include "pauses.h"

#include <errno.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "link/link.h"

namespace {

// A pause, or (with `bytes` set) a write to the library's line.
struct Step {
  std::chrono::microseconds pause{0};
  size_t bytes = 0;
};

std::mutex mu;
std::vector<Step> log;

void note(std::chrono::microseconds pause) {
  std::lock_guard lock(mu);
  log.push_back({pause, 0});
}

void note_write(size_t bytes) {
  std::lock_guard lock(mu);
  log.push_back({std::chrono::microseconds(0), bytes});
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
  size_t n = 0;
  for (const Step &s : log) n += s.bytes == 0 ? 1 : 0;
  return n;
}

std::chrono::microseconds total() {
  std::lock_guard lock(mu);
  std::chrono::microseconds sum{0};
  for (const Step &s : log) sum += s.pause;
  return sum;
}

std::string steps(std::chrono::milliseconds least) {
  std::lock_guard lock(mu);
  std::string out;
  for (const Step &s : log) {
    if (s.bytes == 0 && s.pause < least) continue;
    if (!out.empty()) out += ' ';
    out += s.bytes != 0
               ? "w" + std::to_string(s.bytes)
               : "p" + std::to_string(
                           std::chrono::duration_cast<std::chrono::milliseconds>(s.pause).count());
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

// Writes pass straight to the kernel; those to the library's line are noted.
extern "C" ssize_t write(int fd, const void *bytes, size_t n) {
  if (fd >= 0 && fd == front_fd && n > 0) note_write(n);
  return syscall(SYS_write, fd, bytes, n);
}

extern "C" int nanosleep(const timespec *wait, timespec *left) {
  note(std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::seconds(wait->tv_sec) + std::chrono::nanoseconds(wait->tv_nsec)));
  return pause_for(*wait, left);
}
