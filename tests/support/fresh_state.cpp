// The main of every test program: each case starts on the library's state of
// a fresh process, so a program passes run by itself, all its cases in one
// process, as it does under CTest's process per case.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "front/reset.h"
#include "pauses.h"

namespace {

// A listener rather than a fixture, so that no test, plain TEST or fixture,
// can start without it; it runs before the fixture is made.
class FreshLibraryState : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo &) override {
    reset_front_state();
    pauses::clear();
  }
};

// A fault that loops on a printed line fills whatever captures it; the
// program dies of SIGXFSZ at this size instead of filling the disk.
constexpr rlim_t kLargestFile = rlim_t{512} << 20;

void limit_file_size() {
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < kLargestFile) return;
  limit.rlim_cur = kLargestFile;
  setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace

int main(int argc, char **argv) {
  limit_file_size();
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new FreshLibraryState);
  return RUN_ALL_TESTS();
}
