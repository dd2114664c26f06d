// The main of every test program: each case starts on the library's state of
// a fresh process, so a program passes run by itself, all its cases in one
// process, as it does under CTest's process per case.
#include <gtest/gtest.h>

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

}  // namespace

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new FreshLibraryState);
  return RUN_ALL_TESTS();
}
