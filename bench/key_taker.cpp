// A caller that only takes keys: kind 7, no start-up, every key result
// printed as "KEY 0xNNNN" and nothing shown on the panel. The soak drives it
// faster than front_test's echo can follow.
#include <cstdio>

#include "front_panel.h"

namespace {

constexpr int kCodeMask = 0xFF;
constexpr int kNoKey = 254;

}  // namespace

int main() {
  if (init_front(1, 7, 1) < 0) return 1;
  std::printf("key taker ready\n");
  std::fflush(stdout);
  for (;;) {
    const int result = MainGetKey();
    if ((result & kCodeMask) == kNoKey) continue;
    std::printf("KEY 0x%04X\n", result);
    std::fflush(stdout);
  }
}
