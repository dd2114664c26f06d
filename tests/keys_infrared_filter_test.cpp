// The infrared repeat filter, given the time of day: its 500 ms and 11 ms
// rules without sleeping.
#include <gtest/gtest.h>

#include <string>

#include "capture.h"
#include "keys/infrared.h"
#include "keys/keys.h"

namespace {

constexpr uint8_t kChUpRaw = 64;  // repeats while held; key code 26
constexpr uint8_t kChUp = 26;
constexpr uint8_t kOneRaw = 33;  // does not repeat; key code 1
constexpr uint8_t kOne = 1;
// A quarter of a second past a full second, so that some offsets carry into the next second and
// others don't.
constexpr timeval kPressedAt{1000, 250000};

// Makes kind 5 the current board and builds its key map, in which raw 64 stands for key 26. The
// two fields must be set before init_keys, which chooses the map by them.
void board() {
  finfo.model = 1;
  finfo.stb = 5;
  StdCapture quiet;
  init_keys();
}

// The press time plus ms, with the microseconds kept below a million. For 760: 250000 + 760000 =
// 1010000, which gives 1001 s and 10000 us. It expects ms not to be negative, as a negative
// remainder would not be a valid timeval.
timeval after_ms(long ms) {
  long usec = kPressedAt.tv_usec + ms * 1000;
  return {kPressedAt.tv_sec + usec / 1000000, usec % 1000000};
}

struct FilterCase {
  const char *name;
  uint8_t raw;
  // The key as decoded from this record and the one before it. Equal values look like a key still
  // held.
  uint8_t current, past;
  // Time between kPressedAt and the call.
  long held_ms;
  uint8_t want;
  int diff;  // gIrTimeDiff afterwards; -1: not measured
};

class RepeatFilter : public testing::TestWithParam<FilterCase> {};

// Sets the filter's inputs by hand and calls it once with a made-up time, so a result depends only
// on the row.
TEST_P(RepeatFilter, ByTimeHeld) {
  const FilterCase &c = GetParam();
  board();
  tmp_key = c.raw;
  current_key = c.current;
  past_key = c.past;
  ir_key_time = kPressedAt;
  // A value that no measurement in the table gives, so "not measured" can be told from a measured
  // 0.
  gIrTimeDiff = -1;
  ir_repeat_filter(after_ms(c.held_ms));
  EXPECT_EQ(current_key, c.want);
  EXPECT_EQ(gIrTimeDiff, c.diff);
}

// The rows sit on both sides of each limit: 10 ms is suppressed and 11 ms passes, 499 ms is
// suppressed, 500 ms leaves the key as it was, and 501 ms brings back 26 even where the current
// key was none.
INSTANTIATE_TEST_SUITE_P(
    Infrared, RepeatFilter,
    testing::Values(FilterCase{"NewRepeatingKeyAtOnce", kChUpRaw, kChUp, kNoKey, 0, kChUp, -1},
                    FilterCase{"HeldTenMsSuppressed", kChUpRaw, kChUp, kChUp, 10, kNoKey, 10},
                    FilterCase{"HeldElevenMsLetThrough", kChUpRaw, kChUp, kChUp, 11, kChUp, 11},
                    FilterCase{"Held499MsSuppressed", kChUpRaw, kChUp, kChUp, 499, kNoKey, 499},
                    FilterCase{"Held500MsUnchanged", kChUpRaw, kNoKey, kNoKey, 500, kNoKey, 500},
                    FilterCase{"Held500MsKeepsAKey", kChUpRaw, kChUp, kChUp, 500, kChUp, 500},
                    FilterCase{"Held501MsRepeats", kChUpRaw, kNoKey, kNoKey, 501, kChUp, 501},
                    FilterCase{"HeldTwoSecondsRepeats", kChUpRaw, kChUp, kChUp, 2000, kChUp, 2000},
                    FilterCase{"AcrossASecondBoundary", kChUpRaw, kNoKey, kNoKey, 760, kChUp, 760},
                    FilterCase{"OtherKeyOnce", kOneRaw, kOne, kNoKey, 0, kOne, -1},
                    FilterCase{"OtherKeySuppressedWhenRepeated", kOneRaw, kOne, kOne, 5000, kNoKey,
                               -1},
                    FilterCase{"RawZeroNeverSuppressed", 0, 0, 0, 5000, 0, -1}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
