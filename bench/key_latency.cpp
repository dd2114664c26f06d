// Key latency on kind 7: from the key frame's write to the pty until
// MainGetKey, or a poll(2) on the panel's descriptor and the key take, hands
// the key over. A second thread plays the controller and sends each press at
// a random moment of the poller's 20 ms wait. Also the key take's cost on a
// line with nothing to read.
#include <poll.h>
#include <sys/select.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/key_rounds.h"
#include "bench/pty_controller.h"
#include "front_panel.h"
#include "link/link.h"

namespace {

using bench::Clock;
using bench::kNoKey;
using bench::kWireMs;
using bench::percentile;

constexpr int kDefaultPresses = 1000;
constexpr unsigned kCodeMask = 0xFF;
constexpr int kCodes = 0x38;  // raw codes 0 to 0x37 (kind 7's map is the identity)

// Kind 7's map is the identity: the code pressed is the code expected.
int code_of(int i) { return i % kCodes; }

// Presses keys on the pty and times each until `poll` returns its code.
template <typename Poll>
std::vector<double> measure(int master, int presses, Poll poll, int &wrong) {
  return bench::measure(master, presses, code_of, code_of, poll, wrong);
}

// The same wait and read on the bare line, without the library: what the
// kernel's wake-up alone costs on this machine.
int bare_line_key(int fd) {
  fd_set ready;
  FD_ZERO(&ready);
  FD_SET(fd, &ready);
  timeval wait{0, 20000};
  if (select(fd + 1, &ready, nullptr, nullptr, &wait) <= 0) return kNoKey;
  uint8_t area[32];
  return read(fd, area, sizeof area) == static_cast<ssize_t>(bench::kKeyFrameSize) ? area[3]
                                                                                   : kNoKey;
}

int bare_key() { return bare_line_key(front_fd); }

// What front_test's loop does: MainGetKey waits and takes.
int main_get_key() { return MainGetKey() & static_cast<int>(kCodeMask); }

// What a main loop does: sleeps in poll on the panel's descriptor, then takes.
int poll_then_take() {
  pollfd p{frontpanel_fd(), POLLIN, 0};
  if (poll(&p, 1, 20) <= 0) return kNoKey;
  return frontpanel_take_key() & static_cast<int>(kCodeMask);
}

// The take with nothing on the line: what a main loop pays for a wake-up
// that brought no key.
std::vector<double> measure_empty_take(int calls, int &wrong) {
  std::vector<double> took_us;
  for (int i = 0; i < calls; ++i) {
    const auto start = Clock::now();
    const int key = frontpanel_take_key() & static_cast<int>(kCodeMask);
    took_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    if (key != kNoKey) ++wrong;
  }
  return took_us;
}

// A key already queued: six frames arrive in one write, the first call
// reads and parses them, and the next five hand over what is queued.
constexpr int kBurst = 6;

std::vector<double> measure_queued(int master, int bursts, int &wrong) {
  std::vector<double> took_us;
  for (int b = 0; b < bursts; ++b) {
    bench::Bytes burst;
    for (int i = 0; i < kBurst; ++i) {
      const bench::Bytes frame = bench::key_frame(static_cast<uint8_t>(i));
      burst.insert(burst.end(), frame.begin(), frame.end());
    }
    if (write(master, burst.data(), burst.size()) != static_cast<ssize_t>(burst.size()))
      std::perror("write");
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    int key;
    while ((key = MainGetKey() & static_cast<int>(kCodeMask)) == kNoKey) {
    }
    if (key != 0) ++wrong;
    for (int i = 1; i < kBurst; ++i) {
      const auto start = Clock::now();
      key = MainGetKey() & static_cast<int>(kCodeMask);
      took_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      if (key != i) ++wrong;
    }
  }
  return took_us;
}

void report(FILE *out, const char *name, std::vector<double> latency_us, int wrong) {
  const double median = percentile(latency_us, 0.5);
  const double p99 = percentile(latency_us, 0.99);
  const double worst = *std::max_element(latency_us.begin(), latency_us.end());
  std::fprintf(out,
               "%s presses=%zu wrong=%d median_us=%.1f p99_us=%.1f max_us=%.1f wire_ms=%.2f "
               "median_pct=%.3f p99_pct=%.3f\n",
               name, latency_us.size(), wrong, median, p99, worst, kWireMs, median / (kWireMs * 10),
               p99 / (kWireMs * 10));
  std::fflush(out);
}

}  // namespace

int main(int argc, char *argv[]) {
  const int presses = argc > 1 ? std::atoi(argv[1]) : kDefaultPresses;
  FILE *out = bench::results_stream();
  bench::PtyController controller;
  init_front(1, 7, -1);

  // The three ways take turns in rounds, so that a change in the machine's
  // load falls on all of them alike.
  constexpr int kRounds = 10;
  const int per_round = presses / kRounds > 0 ? presses / kRounds : 1;
  int wrong = 0, take_wrong = 0, bare_wrong = 0;
  std::vector<double> library, taken, bare;
  for (int round = 0; round < kRounds; ++round) {
    bench::append(library, measure(controller.master(), per_round, main_get_key, wrong));
    bench::append(taken, measure(controller.master(), per_round, poll_then_take, take_wrong));
    bench::append(bare, measure(controller.master(), per_round, bare_key, bare_wrong));
  }
  report(out, "key_latency", library, wrong);
  report(out, "poll_take", taken, take_wrong);
  report(out, "bare_line", bare, bare_wrong);
  int empty_wrong = 0;
  auto empty = measure_empty_take(presses * 10, empty_wrong);
  report(out, "empty_take", empty, empty_wrong);
  int queued_wrong = 0;
  auto queued = measure_queued(controller.master(), presses / kBurst + 1, queued_wrong);
  report(out, "queued_key", queued, queued_wrong);
  frontdev_close();
  return wrong == 0 && take_wrong == 0 && bare_wrong == 0 && queued_wrong == 0 && empty_wrong == 0
             ? 0
             : 1;
}
