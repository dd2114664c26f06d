// The key event queue between the receive path and MainGetKey.
#include <gtest/gtest.h>

#include <string>

#include "capture.h"
#include "front/reset.h"
#include "keys/keys.h"

namespace {

void board(int stb) {
  reset_front_state();
  finfo.model = 1;
  finfo.stb = static_cast<uint8_t>(stb);
  StdCapture quiet;
  init_keys();
}

TEST(Pending, EveryPostQueuesAndTheOldestIsTakenFirst) {
  board(7);
  post_remote_press(10);
  post_front_press(11);
  post_front_release();
  EXPECT_EQ(key_event, kEventFrontRelease);
  EXPECT_EQ(pending_key, 11);
  EXPECT_EQ(key_ready, 1);
  const KeyEvent first = take_key_event();
  EXPECT_EQ(first.code, 10);
  EXPECT_EQ(first.kind, kEventRemotePress);
  const KeyEvent second = take_key_event();
  EXPECT_EQ(second.code, 11);
  EXPECT_EQ(second.kind, kEventFrontPress);
  EXPECT_EQ(key_ready, 1);
  const KeyEvent third = take_key_event();
  EXPECT_EQ(third.code, 11);  // a release carries the code of the last key posted
  EXPECT_EQ(third.kind, kEventFrontRelease);
  EXPECT_EQ(key_ready, 0);
  const KeyEvent none = take_key_event();
  EXPECT_EQ(none.code, kNoKey);
  EXPECT_EQ(none.kind, kEventFrontRelease);  // a take leaves the event kind
}

// The ring wraps and a full queue keeps what it holds, in order.
TEST(Pending, FullQueueKeepsItsOldestEventsInOrder) {
  board(7);
  for (uint32_t round = 0; round < 3; ++round) {
    for (uint32_t i = 0; i < kKeyQueueSize + 5; ++i) post_remote_press(static_cast<uint8_t>(i));
    EXPECT_EQ(queued_key_events(), static_cast<int>(kKeyQueueSize));
    EXPECT_EQ(pending_key, kKeyQueueSize + 4);  // the last post is still the last code
    for (uint32_t i = 0; i < kKeyQueueSize; ++i) EXPECT_EQ(take_pending_key(), i);
    EXPECT_EQ(take_pending_key(), kNoKey);
    post_remote_press(1);  // leaves the ring's start somewhere else for the next round
    EXPECT_EQ(take_pending_key(), 1);
  }
}

// A status frame whose head already posted gives its code in that event's
// place: the newest event is replaced, nothing is added or lost.
TEST(Pending, ReplaceChangesTheNewestEventOnly) {
  board(7);
  post_front_press(5);
  post_front_press(6);
  ASSERT_TRUE(replace_newest_press(key_posts(), 9));
  EXPECT_EQ(queued_key_events(), 2);
  const KeyEvent first = take_key_event();
  EXPECT_EQ(first.code, 5);
  EXPECT_EQ(first.kind, kEventFrontPress);
  const KeyEvent replaced = take_key_event();
  EXPECT_EQ(replaced.code, 9);
  EXPECT_EQ(replaced.kind, kEventRemotePress);
  EXPECT_EQ(take_pending_key(), kNoKey);
}

// Once another event was posted, or the newest was taken, the head's event
// is no longer the newest queued: nothing is replaced.
TEST(Pending, ReplaceRefusesWhenTheHeadsEventIsNotTheNewest) {
  board(7);
  post_remote_press(5);
  const uint32_t head = key_posts();
  post_remote_press(6);
  EXPECT_FALSE(replace_newest_press(head, 9));
  EXPECT_EQ(take_pending_key(), 5);
  EXPECT_EQ(take_pending_key(), 6);
  EXPECT_FALSE(replace_newest_press(key_posts(), 9));
  EXPECT_EQ(take_pending_key(), kNoKey);
}

TEST(Pending, SleepTransitionKeepsTheEventKind) {
  board(3);
  post_remote_release();
  post_sleep_transition(kSleepRequest);
  EXPECT_EQ(key_event, kEventRemoteRelease);
  const KeyEvent e = take_key_event();
  EXPECT_EQ(e.code, kSleepRequest);
  EXPECT_EQ(e.kind, kEventRemoteRelease);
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
  if (c.front)
    post_front_release();
  else
    post_remote_release();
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
  return "Stb" + std::to_string(info.param.stb) + (info.param.front ? "Front" : "Remote");
});

TEST(Pending, ClearEmptiesTheQueue) {
  board(7);
  post_remote_press(9);
  post_remote_press(8);
  clear_key_events();
  EXPECT_EQ(key_ready, 0);
  EXPECT_EQ(take_pending_key(), kNoKey);
}

}  // namespace
