// Start-up sequences of init_front, byte for byte, with their console lines
// and pauses, against a pty that plays the controller.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "capture.h"
#include "marker_dir.h"
#include "link_helpers.h"
#include "pauses.h"
#include "pty_peer.h"

using namespace std::chrono_literals;
using Clock = PtyPeer::Clock;

// The library takes only a terminal for its line, one whose settings it can
// read. /dev/full, whose every write fails, is let through as one so that it
// can stand for a broken line.
extern "C" int tcgetattr(int fd, struct termios *t) noexcept {
  char path[64];
  const int n = snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  char target[64] = {};
  if (n > 0 && readlink(path, target, sizeof target - 1) > 0 &&
      std::string(target) == "/dev/full") {
    *t = termios{};
    return 0;
  }
  using Real = int (*)(int, struct termios *);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tcgetattr"));
  return real(fd, t);
}

namespace {

const std::string kAck = "10 04 FA 0E";

struct StartCase {
  int stb;
  const char *wire;
  const char *err;
};

const StartCase kPatternCases[] = {
    // Test pattern, both icons off, then the blank text and both icons again.
    {1,
     "AA 20 7B 20 21 22 23 24 25 26 27 28 29 20 7A "
     "AA 20 62 02 00 40 "
     "AA 20 62 01 00 43 "
     "AA 20 7B 10 10 10 10 10 10 10 10 10 10 10 4B "
     "AA 20 62 02 00 40 "
     "AA 20 62 01 00 43",
     ""},
    {2,
     "AA 20 7B 20 21 22 23 24 25 26 27 28 29 20 7A "
     "AA 20 62 02 00 40 "
     "AA 20 62 01 00 43 "
     "AA 20 7B 10 10 10 10 10 10 10 10 10 10 10 4B "
     "AA 20 62 02 00 40 "
     "AA 20 62 01 00 43",
     ""},
};

void PrintTo(const StartCase &c, std::ostream *os) { *os << "kind " << c.stb; }

class TestPattern : public testing::TestWithParam<StartCase> {};

TEST_P(TestPattern, ShownThenBlankedWithTheIconsOff) {
  const StartCase &c = GetParam();
  PtyPeer peer;
  const Bytes wire = unhex(c.wire);
  StdCapture cap;
  EXPECT_EQ(init_front(1, c.stb, 0), 1);
  cap.stop();
  ASSERT_TRUE(peer.wait_received(wire.size()));
  link_test::settle();
  EXPECT_EQ(hex(peer.received()), hex(wire));
  EXPECT_EQ(cap.out(), "");
  EXPECT_EQ(cap.err(), c.err);
  EXPECT_TRUE(FD_ISSET(front_fd, &fdset));
  EXPECT_EQ(maxSock, front_fd);
}

std::string start_name(const testing::TestParamInfo<StartCase> &info) {
  return "Kind" + std::to_string(info.param.stb);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TestPattern, testing::ValuesIn(kPatternCases), start_name);

const StartCase kKind34Cases[] = {
    {3, "10 04 80 94 10 04 86 9A 04 07 20 20 20 20 8B", ""},
    {4, "10 04 80 94 10 04 86 9A 04 07 20 20 20 20 8B", "F_init_keys:499 Can not support stb 4\n"},
};

class Kind34 : public testing::TestWithParam<StartCase> {};

TEST_P(Kind34, WakesTheControllerBlanksAndLetsTheTextSettle) {
  const StartCase &c = GetParam();
  PtyPeer peer;
  const Bytes wire = unhex(c.wire);
  StdCapture cap;
  pauses::clear();
  EXPECT_EQ(init_front(1, c.stb, 0), 1);
  // Three frames, each paced 10 ms before and after, then half a second for
  // the blank text to settle: what the start-up did, whatever the load.
  EXPECT_EQ(pauses::steps(10ms), "p10 w4 p10 p10 w4 p10 p10 w7 p10 p500");
  cap.stop();

  ASSERT_TRUE(peer.wait_received(wire.size()));
  link_test::settle();
  EXPECT_EQ(hex(peer.received()), hex(wire));
  EXPECT_EQ(cap.out(), "");
  EXPECT_EQ(cap.err(), c.err);
  EXPECT_TRUE(FD_ISSET(front_fd, &fdset));
}

INSTANTIATE_TEST_SUITE_P(Kinds, Kind34, testing::ValuesIn(kKind34Cases), start_name);

constexpr const char *kKind7Wire =
    "20 04 80 A4 "
    "20 04 82 A6 "
    "28 03 2B "
    "24 0E 20 20 20 20 20 20 20 20 20 20 20 92 "
    "22 05 07 00 2E "
    "25 04 02 2B";

// Each acknowledgement answers its request, and must come within the step's
// 40 ms wait: the peer races the wait (an answer sent before the request
// would be read with the one before it), and a busy machine can make it lose.
TEST(Kind7, EveryCommandAnsweredRecordsTheDevicesWhenScheduledInTime) {
  PtyPeer peer;
  MarkerDir markers;
  peer.answer(unhex("20 04 80 A4"), unhex(kAck), 1);
  peer.answer(unhex("20 04 82 A6"), unhex(kAck), 1);
  peer.answer(unhex("28 03 2B"), unhex("14 04 05 1D"), 1);
  peer.answer(unhex("22 05 07 00 2E"), unhex(kAck), 1);
  peer.answer(unhex("25 04 02 2B"), unhex(kAck), 1);

  StdCapture cap;
  EXPECT_EQ(init_front(1, 7, 0), 1);
  cap.stop();
  link_test::settle();

  EXPECT_EQ(hex(peer.received()), hex(unhex(kKind7Wire)));
  EXPECT_EQ(cap.out(),
            "[ZB50] INITIALIZED END\n"
            "[ZB50] SLEEP MODE OFF\n"
            "HDD Detected\n"
            "SCART Detected\n");
  EXPECT_EQ(cap.err(), "");
  EXPECT_EQ(markers.files(), "HAVE_HDD\nHAVE_SCART\n");
  EXPECT_TRUE(FD_ISSET(front_fd, &fdset));
  EXPECT_EQ(maxSock, front_fd);
}

TEST(Kind7, ASilentControllerIsWaitedForFiveTimes) {
  PtyPeer peer;
  MarkerDir markers;
  StdCapture cap;
  const auto start = Clock::now();
  EXPECT_EQ(init_front(1, 7, 0), 1);
  const auto took = Clock::now() - start;
  cap.stop();
  link_test::settle();

  EXPECT_EQ(hex(peer.received()), hex(unhex(kKind7Wire)));
  EXPECT_EQ(cap.out(), "[ZB50] INITIALIZED END\n[ZB50] SLEEP MODE OFF\n");
  std::string five;
  for (int i = 0; i < 5; ++i) five += "Fail to Receive ACK 00\n";
  EXPECT_EQ(cap.err(), five);
  EXPECT_EQ(markers.files(), "");
  EXPECT_GE(took, 5 * 40ms + 12 * 10ms);
}

// /dev/full takes no byte: every write fails, every step reports and the
// sequence carries on to its end.
TEST(Kind7, FailedWritesAreReportedAndTheSequenceGoesOn) {
  setenv("FRONT_SERIAL_DEVICE", "/dev/full", 1);
  StdCapture cap;
  EXPECT_EQ(init_front(1, 7, 0), 1);
  cap.stop();
  unsetenv("FRONT_SERIAL_DEVICE");
  EXPECT_EQ(cap.out(), "");
  EXPECT_EQ(cap.err(),
            "F_init_front:1300 Can not write front device\n"
            "Fail to Receive ACK 00\n"
            "F_init_front:1309 Can not write front device\n"
            "Fail to Receive ACK 00\n"
            "F_front_device_check:3369 Can not write front device\n"
            "Fail to Receive ACK 00\n"
            "F_set_display:1050 Can not write front device\n"
            "F_display_clock:3048 Can not write front device\n"
            "Fail to Receive ACK 00\n"
            "F_led_onoff:3277 Can not write front device\n"
            "Fail to Receive ACK 00\n");
}

TEST(Kind8, TwoPowerFramesAndTheLedWithASecondAfterEach) {
  PtyPeer peer;
  const Bytes wire = unhex("AA 20 11 80 B1 AA 20 11 82 B3 AA 20 42 00 04 66");
  StdCapture cap;
  pauses::clear();
  EXPECT_EQ(init_front(1, 8, 0), 1);
  // A second after each power frame and after the LED frame.
  EXPECT_EQ(pauses::steps(10ms), "w5 p1000 w5 p1000 w6 p1000");
  cap.stop();

  ASSERT_TRUE(peer.wait_received(wire.size()));
  link_test::settle();
  EXPECT_EQ(hex(peer.received()), hex(wire));
  EXPECT_EQ(cap.out(), "DATA:: buf[0]= 0x0\nDATA:: buf[1]= 0x4\n");
  EXPECT_EQ(cap.err(), "");
  EXPECT_TRUE(FD_ISSET(front_fd, &fdset));
}

TEST(Kind8, FailedWritesAreReportedAndTheSequenceGoesOn) {
  setenv("FRONT_SERIAL_DEVICE", "/dev/full", 1);
  StdCapture cap;
  EXPECT_EQ(init_front(1, 8, 0), 1);
  cap.stop();
  unsetenv("FRONT_SERIAL_DEVICE");
  EXPECT_EQ(cap.out(), "DATA:: buf[0]= 0x0\nDATA:: buf[1]= 0x4\n");
  EXPECT_EQ(cap.err(),
            "F_init_front:1337 fail to send fip message\n"
            "F_init_front:1344 fail to send fip message\n"
            "F_front_led_control:3438 fail to send fip message\n");
}

struct SkipCase {
  int stb;
  int skip;
};

const SkipCase kSkipCases[] = {{7, 1}, {7, -1}, {8, -1}, {8, 5}};

void PrintTo(const SkipCase &c, std::ostream *os) { *os << "kind " << c.stb << " skip " << c.skip; }

std::string skip_name(const testing::TestParamInfo<SkipCase> &info) {
  const int skip = info.param.skip;
  return "Kind" + std::to_string(info.param.stb) + (skip < 0 ? "SkipMinus" : "Skip") +
         std::to_string(skip < 0 ? -skip : skip);
}

class Skipped : public testing::TestWithParam<SkipCase> {};

// Skipping the start-up sends nothing and waits for nothing, but the keys of
// the line must still be polled.
TEST_P(Skipped, SendsNothingPausesNotAndStillRegistersTheLine) {
  const SkipCase &c = GetParam();
  PtyPeer peer;
  FD_ZERO(&fdset);
  StdCapture cap;
  pauses::clear();
  EXPECT_EQ(init_front(1, c.stb, c.skip), 1);
  // The pauses the start-up made, not the time it took: a busy machine
  // stretches the one and not the other.
  EXPECT_EQ(pauses::count(), 0u);
  cap.stop();
  link_test::settle(100ms);
  EXPECT_EQ(hex(peer.received()), "");
  EXPECT_EQ(cap.out(), "");
  EXPECT_EQ(cap.err(), "");
  ASSERT_GE(front_fd, 0);
  EXPECT_TRUE(FD_ISSET(front_fd, &fdset));
  EXPECT_EQ(maxSock, front_fd);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Skipped, testing::ValuesIn(kSkipCases), skip_name);

// Front model 2 puts kinds 5 and 6 on the serial line, where they take the
// default start-up: the panel operations refuse these kinds, nothing goes out.
TEST(Model2, InfraredKindsOnTheSerialLineTakeTheDefaultBranch) {
  PtyPeer peer;
  StdCapture cap;
  EXPECT_EQ(init_front(2, 5, 0), 1);
  cap.stop();
  link_test::settle();
  EXPECT_EQ(hex(peer.received()), "");
  EXPECT_EQ(cap.out(), "finfo.stb not vaild\n");
  EXPECT_EQ(cap.err(),
            "F_network_icon:2970 This stb is not support\n"
            "F_send_varnok_cmd:706 This stb is not support\n");
  EXPECT_TRUE(FD_ISSET(front_fd, &fdset));
}

}  // namespace
