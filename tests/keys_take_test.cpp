// Keys for a main loop: a caller waits on frontpanel_fd with poll(2) and
// takes keys with frontpanel_take_key, which never waits. Through the public
// calls only, on a pty that plays the controller or a FIFO that plays the
// infrared driver.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "capture.h"
#include "front_panel.h"
#include "ir_fifo.h"
#include "keys/infrared.h"
#include "keys/keys.h"
#include "link/link.h"
#include "panel_frames.h"
#include "pty_peer.h"

namespace {

using namespace std::chrono_literals;

Bytes plain(uint8_t header, uint8_t action, uint8_t raw) {
  return {header, 0x05, action, raw, static_cast<uint8_t>(header + 0x05 + action + raw)};
}

constexpr int kPoll = 2000;  // ms a test waits for bytes it sent
constexpr int kQuiet = 150;  // ms of silence that shows nothing more is coming
constexpr uint8_t kRemote = 0x01;
constexpr uint8_t kRelease = 0x10;

// A board's key frames, for the table of every family.
struct Board {
  const char *name;
  int model, stb;
  std::function<Bytes(uint8_t raw)> press;
  std::function<Bytes(uint8_t raw)> release;
};

void PrintTo(const Board &b, std::ostream *os) { *os << b.name; }

// Raw code 0 of kinds 1 and 2 is the remote's release.
const Board kBoards[] =
    {
        {"Kind1", 1, 1, [](uint8_t raw) { return sync_frame(0xE, {raw}); },
         [](uint8_t) { return sync_frame(0xE, {0}); }},
        {"Kind2", 1, 2, [](uint8_t raw) { return sync_frame(0xE, {raw}); },
         [](uint8_t) { return sync_frame(0xE, {0}); }},
        {"Kind3", 1, 3, [](uint8_t raw) { return plain(0x12, kRemote, raw); },
         [](uint8_t raw) { return plain(0x12, kRemote | kRelease, raw); }},
        {"Kind7", 1, 7, [](uint8_t raw) { return plain(0x11, kRemote, raw); },
         [](uint8_t raw) { return plain(0x11, kRemote | kRelease, raw); }},
        {"Kind8", 1, 8,
         [](uint8_t raw) {
  return sync_frame(0xE, {kRemote, raw});
         },
         // A release is the complement of the key pressed.
         [](uint8_t raw) {
  return sync_frame(0xE, {kRemote, static_cast<uint8_t>(0xFF - raw)});
        }},
            };

// What the caller gets for a remote press of `raw`, from the board's own key map.
int press_result(uint8_t raw) {
  const int code = static_cast<int>(keys[raw] & FRONTPANEL_CODE_MASK);
  if ((frontpanel_board_facts(finfo.model, finfo.stb) & FRONTPANEL_EVENT_KINDS) == 0) return code;
  return FRONTPANEL_EVENT_REMOTE_PRESS << FRONTPANEL_EVENT_SHIFT | code;
}

bool wait_readable(int timeout_ms) {
  pollfd p{frontpanel_fd(), POLLIN, 0};
  return poll(&p, 1, timeout_ms) > 0 && (p.revents & POLLIN) != 0;
}

// Every key the caller takes while it sleeps in poll: takes until "no key"
// after each wake, and stops once `want` keys came and the line stayed quiet.
std::vector<int> take_keys(size_t want) {
  std::vector<int> got;
  for (;;) {
    for (int r = frontpanel_take_key();
         r != FRONTPANEL_LINE_FAILED && (r & FRONTPANEL_CODE_MASK) != FRONTPANEL_NO_KEY;
         r = frontpanel_take_key())
      got.push_back(r);
    const int timeout = frontpanel_timeout();
    const int wait = got.size() < want ? kPoll : kQuiet;
    if (!wait_readable(timeout >= 0 && timeout < wait ? timeout : wait) && timeout != 0) return got;
  }
}

class EveryFamily : public testing::TestWithParam<Board> {
 protected:
  void SetUp() override {
    StdCapture quiet;
    init_front(GetParam().model, GetParam().stb, 1);
    ASSERT_GE(frontpanel_fd(), 0);
  }
  PtyPeer peer;
};

// Raw codes that every board's map turns into a key.
uint8_t raw_code(int i) {
  constexpr uint8_t kRaw[] = {4, 5, 6, 7, 8, 9, 11, 12};
  return kRaw[i % 8];
}

TEST_P(EveryFamily, BurstOfTwentyFramesInOneWriteArrivesInOrder) {
  Bytes burst;
  std::vector<int> sent;
  for (int i = 0; i < 20; ++i) {
    burst = burst + GetParam().press(raw_code(i));
    sent.push_back(press_result(raw_code(i)));
  }
  StdCapture cap;
  peer.send(burst);
  EXPECT_EQ(take_keys(sent.size()), sent);
  cap.stop();
  EXPECT_EQ(cap.out() + cap.err(), "");
}

// Each byte is taken as it comes; the key is there once, with the last byte.
TEST_P(EveryFamily, FrameSplitAfterEveryByteGivesItsKeyWithTheLastByte) {
  const Bytes frame = GetParam().press(raw_code(3));
  for (size_t i = 0; i < frame.size(); ++i) {
    peer.send({frame[i]});
    ASSERT_TRUE(wait_readable(kPoll)) << "byte " << i;
    const int r = frontpanel_take_key();
    if (i + 1 < frame.size()) {
      EXPECT_EQ(r & FRONTPANEL_CODE_MASK, FRONTPANEL_NO_KEY) << "byte " << i;
      EXPECT_EQ(gKbdLen, static_cast<int>(i + 1)) << "byte " << i;
    } else {
      EXPECT_EQ(r, press_result(raw_code(3)));
    }
  }
  EXPECT_EQ(take_keys(0), std::vector<int>{});
}

// Boards whose results carry no event kind deliver no release.
TEST_P(EveryFamily, PressAndItsReleaseInOneReadGiveEachEventOnce) {
  const Board &b = GetParam();
  const int press = press_result(raw_code(5));
  std::vector<int> want{press};
  if ((frontpanel_board_facts(b.model, b.stb) & FRONTPANEL_EVENT_KINDS) != 0)
    want.push_back(FRONTPANEL_EVENT_REMOTE_RELEASE << 8 | (press & FRONTPANEL_CODE_MASK));
  peer.send(b.press(raw_code(5)) + b.release(raw_code(5)));
  EXPECT_EQ(take_keys(want.size()), want);
}

// Nothing whole on the line: the take answers at once and keeps what came.
// The rest of the frame is sent only after the take returned, so a take that
// waited for it would never return.
TEST_P(EveryFamily, TakeWithNoWholeFrameSaysNoKeyAtOnce) {
  EXPECT_EQ(frontpanel_take_key() & FRONTPANEL_CODE_MASK, FRONTPANEL_NO_KEY);
  const Bytes frame = GetParam().press(raw_code(1));
  peer.send(Bytes(frame.begin(), frame.begin() + 2));
  ASSERT_TRUE(wait_readable(kPoll));
  EXPECT_EQ(frontpanel_take_key() & FRONTPANEL_CODE_MASK, FRONTPANEL_NO_KEY);
  EXPECT_EQ(gKbdLen, 2);
  EXPECT_EQ(frontpanel_timeout(), -1);
  peer.send(Bytes(frame.begin() + 2, frame.end()));
  EXPECT_EQ(take_keys(1), std::vector<int>{press_result(raw_code(1))});
}

INSTANTIATE_TEST_SUITE_P(Take, EveryFamily, testing::ValuesIn(kBoards),
                         [](const auto &info) { return std::string(info.param.name); });

// A reply and a key in one read: the reply is reported, the key delivered.
struct ReplyCase {
  const char *name;
  int stb;
  Bytes read;
  std::vector<int> keys;
  const char *out, *err;
};

class ReplyAndKey : public testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyAndKey, InOneReadGiveTheReplyAndTheKey) {
  const ReplyCase &c = GetParam();
  PtyPeer peer;
  {
    StdCapture quiet;
    init_front(1, c.stb, 1);
  }
  StdCapture cap;
  peer.send(c.read);
  EXPECT_EQ(take_keys(c.keys.size()), c.keys);
  cap.stop();
  EXPECT_EQ(cap.out(), c.out);
  EXPECT_EQ(cap.err(), c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Take, ReplyAndKey,
    testing::Values(ReplyCase{"Kind7Refusal",
                              7,
                              Bytes{0x10, 0x04, 0xFB, 0x0F} + plain(0x11, kRemote, 10),
                              {0x010A},
                              "",
                              "Command Fail\n"},
                    ReplyCase{"Kind7SleepReport",
                              7,
                              Bytes{0x12, 0x04, 0xA4, 0xBA} + plain(0x11, kRemote, 10),
                              {0x0138, 0x010A},
                              "Sleep Mode\n",
                              ""},
                    ReplyCase{"Kind3Status",
                              3,
                              Bytes{0x10, 0x04, 0xA1, 0xB5} + plain(0x12, kRemote, 5),
                              {5},
                              "P_STATUS = 0xa1\n",
                              ""}),
    [](const auto &info) { return std::string(info.param.name); });

// Events already queued ask for a call at once; a drained queue for none.
TEST(Timeout, QueuedEventsAskForACallAtOnce) {
  PtyPeer peer;
  {
    StdCapture quiet;
    init_front(1, 7, 1);
  }
  EXPECT_EQ(frontpanel_timeout(), -1);
  peer.send(plain(0x11, kRemote, 1) + plain(0x11, kRemote, 2));
  ASSERT_TRUE(wait_readable(kPoll));
  EXPECT_EQ(frontpanel_take_key(), 0x0101);
  EXPECT_EQ(frontpanel_timeout(), 0);
  EXPECT_EQ(frontpanel_take_key(), 0x0102);
  EXPECT_EQ(frontpanel_timeout(), -1);
}

// The controller goes away: the take says so, silently, and poll says POLLHUP.
TEST(LineGone, TakeSaysTheLineFailedAndPrintsNothing) {
  PtyPeer peer;
  {
    StdCapture quiet;
    init_front(1, 7, 1);
  }
  peer.hang_up();
  pollfd p{frontpanel_fd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, kPoll), 1);
  EXPECT_NE(p.revents & (POLLHUP | POLLERR), 0);
  StdCapture cap;
  EXPECT_EQ(frontpanel_take_key(), FRONTPANEL_LINE_FAILED);
  cap.stop();
  EXPECT_EQ(cap.out() + cap.err(), "");
}

TEST(Descriptor, IsTheOpenDeviceAndMinusOneWithout) {
  EXPECT_EQ(frontpanel_fd(), -1);
  EXPECT_EQ(frontpanel_take_key(), FRONTPANEL_NO_KEY);
  EXPECT_EQ(frontpanel_timeout(), -1);
  PtyPeer peer;
  {
    StdCapture quiet;
    init_front(1, 7, 1);
  }
  EXPECT_EQ(frontpanel_fd(), front_fd);
  EXPECT_GE(frontpanel_fd(), 0);
  frontdev_close();
  EXPECT_EQ(frontpanel_fd(), -1);
}

// ---- The infrared driver ----

class TakeInfrared : public testing::Test {
 protected:
  void SetUp() override {
    StdCapture quiet;
    init_front(1, 5, 1);
    ASSERT_GE(frontpanel_fd(), 0);
  }
  IrFifo fifo;
};

TEST_F(TakeInfrared, BurstOfTwentyRecordsArrivesInOrder) {
  std::vector<int> sent;
  for (int i = 0; i < 20; ++i) {
    // Alternate two keys: the repeat filter holds back a key taken just before.
    const uint8_t raw = i % 2 == 0 ? 33 : 34;
    fifo.send_record(raw);
    sent.push_back(static_cast<int>(keys[raw]));
  }
  EXPECT_EQ(take_keys(sent.size()), sent);
}

TEST_F(TakeInfrared, PressAndReleaseInOneWriteGiveThePressOnce) {
  fifo.send(std::vector<uint8_t>{0xCE, 0x5F, 33, 0x00, 0xCE, 0x5F, 0xFF, 0x00});
  EXPECT_EQ(take_keys(1), std::vector<int>{1});
}

// A held repeating key comes back after 500 ms: while it is held the
// time-out asks for calls, and a caller that sleeps that long and calls
// again gets it without any record arriving. Released, nothing is timed.
TEST_F(TakeInfrared, HeldRepeatingKeyComesBackWhileTheTimeoutAsksForCalls) {
  fifo.send_record(64);  // CH_UP, a repeating key
  ASSERT_TRUE(wait_readable(kPoll));
  EXPECT_EQ(frontpanel_take_key(), 26);
  // A call exactly 11 ms after the record lets the key through as well, an
  // old quirk of the filter, and a loaded machine can stall the test past
  // the delay: either way the loop goes on to the repeat.
  int r = frontpanel_take_key();
  if (gIrTimeDiff < 500 && gIrTimeDiff != 11) {
    EXPECT_EQ(r, FRONTPANEL_NO_KEY);
  }
  for (int calls = 0; calls < 500 && !(r == 26 && gIrTimeDiff > 500); ++calls) {
    const int timeout = frontpanel_timeout();
    ASSERT_GT(timeout, 0);
    EXPECT_FALSE(wait_readable(timeout));
    r = frontpanel_take_key();
    if (r != FRONTPANEL_NO_KEY && gIrTimeDiff <= 500) {
      EXPECT_EQ(gIrTimeDiff, 11);
    }
  }
  EXPECT_EQ(r, 26);
  EXPECT_GT(gIrTimeDiff, 500);
  fifo.send_record(0xFF);
  ASSERT_TRUE(wait_readable(kPoll));
  EXPECT_EQ(frontpanel_take_key(), FRONTPANEL_NO_KEY);
  EXPECT_EQ(frontpanel_timeout(), -1);
}

// The documented loop: wait on the descriptor for the time-out, then take
// until no key. Held past the repeat delay (by the library's own clock, so
// that no wait of the test races it), the key comes back once a drain, at
// the time-out's pace, never at every call.
TEST_F(TakeInfrared, DocumentedLoopGetsAHeldKeyAtTheTimeoutsPace) {
  fifo.send_record(64);  // CH_UP, a repeating key
  ASSERT_TRUE(wait_readable(kPoll));
  EXPECT_EQ(frontpanel_take_key(), 26);
  ir_key_time.tv_sec -= 1;  // held a second already
  const auto start = std::chrono::steady_clock::now();
  int keys_taken = 0;
  int most_in_one_drain = 0;
  while (std::chrono::steady_clock::now() - start < 200ms) {
    const int timeout = frontpanel_timeout();
    ASSERT_EQ(timeout, 10);
    wait_readable(timeout);
    int in_this_drain = 0;
    for (int r = frontpanel_take_key(); r != FRONTPANEL_NO_KEY; r = frontpanel_take_key()) {
      ASSERT_EQ(r, 26);
      if (++in_this_drain > 100) break;
    }
    keys_taken += in_this_drain;
    most_in_one_drain = std::max(most_in_one_drain, in_this_drain);
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(most_in_one_drain, 1);
  EXPECT_GE(keys_taken, 1);
  EXPECT_LE(keys_taken, elapsed / 10ms + 1);
}

// A key that does not repeat asks for no call while held.
TEST_F(TakeInfrared, HeldKeyThatDoesNotRepeatAsksForNoCall) {
  fifo.send_record(33);
  ASSERT_TRUE(wait_readable(kPoll));
  EXPECT_EQ(frontpanel_take_key(), 1);
  EXPECT_EQ(frontpanel_timeout(), -1);
}

// ---- What a board's results are ----

struct FactsCase {
  int model, stb;
  unsigned facts;
};

void PrintTo(const FactsCase &c, std::ostream *os) {
  *os << "model " << c.model << " kind " << c.stb;
}

class BoardFacts : public testing::TestWithParam<FactsCase> {};

TEST_P(BoardFacts, MatchTheBoard) {
  const FactsCase &c = GetParam();
  EXPECT_EQ(frontpanel_board_facts(c.model, c.stb), c.facts);
}

constexpr unsigned kKnown = FRONTPANEL_BOARD_KNOWN;
constexpr unsigned kEvents = FRONTPANEL_EVENT_KINDS;
constexpr unsigned kRaw = FRONTPANEL_RAW_CODES;
constexpr unsigned kIr = FRONTPANEL_INFRARED;
constexpr unsigned kAnswers = FRONTPANEL_ANSWERS;

INSTANTIATE_TEST_SUITE_P(
    Facts, BoardFacts,
    testing::Values(FactsCase{1, 1, kKnown}, FactsCase{1, 2, kKnown}, FactsCase{1, 3, kKnown},
                    FactsCase{1, 4, kKnown}, FactsCase{1, 5, kKnown | kIr},
                    FactsCase{1, 6, kKnown | kIr},
                    FactsCase{1, 7, kKnown | kEvents | kRaw | kAnswers},
                    FactsCase{1, 8, kKnown | kEvents | kRaw}, FactsCase{2, 5, kKnown},
                    FactsCase{2, 7, kKnown | kEvents | kAnswers}, FactsCase{2, 8, kKnown | kEvents},
                    FactsCase{1, 0, 0}, FactsCase{1, 9, 0}, FactsCase{1, 263, 0},
                    FactsCase{3, 7, 0}, FactsCase{0, 7, 0}, FactsCase{INT_MIN, 7, 0},
                    FactsCase{1, -1, 0}, FactsCase{1, INT_MIN, 0}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

}  // namespace
