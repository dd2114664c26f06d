// Start-up time of kind 7: init_front against a controller that answers each
// waited command at once, next to the floor that the frame pauses and the
// wire time set.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/pty_controller.h"
#include "front_panel.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultRuns = 10;
constexpr double kPausesPerFrameMs = 2 * 10.0;  // 10 ms before and after every plain frame
constexpr double kByteMs = 11 * 1000.0 / 9600;  // 8 data bits, odd parity, start and stop bit

// What kind 7's start-up writes, by command: two power codes, the device
// query, the blank text of display_clock, the clock mode and the LED.
constexpr uint8_t kExpected[] = {0x20, 0x20, 0x28, 0x24, 0x22, 0x25};

}  // namespace

int main(int argc, char *argv[]) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : kDefaultRuns;
  FILE *out = bench::results_stream();
  bench::PtyController controller;
  controller.answer_commands();

  std::vector<double> took_ms;
  std::vector<bench::Exchange> sequence;
  for (int run = 0; run < runs; ++run) {
    controller.forget();
    const auto start = Clock::now();
    init_front(1, 7, 0);
    took_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    frontdev_close();
    sequence = controller.exchanges();
  }

  size_t bytes_out = 0;
  size_t bytes_in = 0;
  bool as_expected = sequence.size() == std::size(kExpected);
  for (size_t i = 0; i < sequence.size(); ++i) {
    bytes_out += sequence[i].command.size();
    bytes_in += sequence[i].reply.size();
    if (i < std::size(kExpected) && sequence[i].command[0] != kExpected[i]) as_expected = false;
  }
  const double pauses_ms = static_cast<double>(sequence.size()) * kPausesPerFrameMs;
  const double floor_ms = pauses_ms + static_cast<double>(bytes_out + bytes_in) * kByteMs;
  std::sort(took_ms.begin(), took_ms.end());
  const double median = took_ms[took_ms.size() / 2];
  std::fprintf(out,
               "startup runs=%d frames=%zu bytes_out=%zu bytes_in=%zu sequence=%s pauses_ms=%.2f "
               "floor_ms=%.2f min_ms=%.2f median_ms=%.2f ratio=%.3f ratio_pauses=%.3f\n",
               runs, sequence.size(), bytes_out, bytes_in, as_expected ? "ok" : "unexpected",
               pauses_ms, floor_ms, took_ms.front(), median, median / floor_ms, median / pauses_ms);
  std::fflush(out);
  return as_expected ? 0 : 1;
}
