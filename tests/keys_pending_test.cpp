// The pending key event: one slot between the parsers and MainGetKey.
#include <gtest/gtest.h>

#include <string>

#include "capture.h"
#include "keys/keys.h"

namespace {

void board(int stb) {
  finfo.model = 1;
  finfo.stb = static_cast<uint8_t>(stb);
  StdCapture quiet;
  init_keys();
  pending_key = 0;
  key_ready = 0;
  key_event = 0;
}

TEST(Pending, LaterPressOverwrites) {
  board(7);
  post_remote_press(10);
  post_front_press(11);
  EXPECT_EQ(key_event, kEventFrontPress);
  EXPECT_EQ(take_pending_key(), 11);
  EXPECT_EQ(take_pending_key(), kNoKey);
  EXPECT_EQ(key_event, kEventFrontPress);  // a take leaves the event kind
}

TEST(Pending, PressGoesThroughTheMap) {
  board(3);
  post_remote_press(10);  // MENU on kind 3
  EXPECT_EQ(take_pending_key(), 68);
  post_remote_press(13);  // not in the kind-3 table
  EXPECT_EQ(take_pending_key(), kNoKey);
  keys[13] = 0x1234;  // only the low byte becomes the code
  post_remote_press(13);
  EXPECT_EQ(take_pending_key(), 0x34);
}

struct ReleaseCase {
  int stb;
  bool front;
  int ready;
  uint8_t event;
};

class Release : public testing::TestWithParam<ReleaseCase> {};

TEST_P(Release, OnlyKinds7And8MakeItReady) {
  const ReleaseCase &c = GetParam();
  board(c.stb);
  post_remote_press(10);
  ASSERT_EQ(take_pending_key(), keys[10]);
  if (c.front) post_front_release(); else post_remote_release();
  EXPECT_EQ(key_ready, c.ready);
  EXPECT_EQ(key_event, c.event);
  // A release reports the code of the last key posted.
  EXPECT_EQ(take_pending_key(), c.ready == 1 ? static_cast<uint8_t>(keys[10]) : kNoKey);
}

INSTANTIATE_TEST_SUITE_P(Keys, Release,
                         testing::Values(ReleaseCase{7, false, 1, kEventRemoteRelease},
                                         ReleaseCase{7, true, 1, kEventFrontRelease},
                                         ReleaseCase{8, false, 1, kEventRemoteRelease},
                                         ReleaseCase{3, false, 0, kEventRemoteRelease},
                                         ReleaseCase{1, true, 0, kEventFrontRelease},
                                         ReleaseCase{5, false, 0, kEventRemoteRelease}),
                         [](const auto &info) {
                           return "Stb" + std::to_string(info.param.stb) +
                                  (info.param.front ? "Front" : "Remote");
                         });

TEST(Pending, TakeNeedsReadyExactlyOne) {
  board(7);
  pending_key = 9;
  key_ready = 2;
  EXPECT_EQ(take_pending_key(), kNoKey);
  EXPECT_EQ(key_ready, 2);
}

}  // namespace
