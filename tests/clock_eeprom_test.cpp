// The controller's clock and the MAC EEPROM on the wire.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <thread>

#include "capture.h"
#include "keys/keys.h"
#include "link/link.h"
#include "link_helpers.h"
#include "pauses.h"
#include "panel_frames.h"
#include "pty_peer.h"

namespace {

using namespace std::chrono_literals;

void open_board(PtyPeer &peer, int stb) {
  ASSERT_GE(link_test::open_line(peer, stb), 0);
  init_keys();
  register_descriptor();
  maxSock = front_fd;
}

// ---- Clock ----

// Two hours east of UTC with no summer time: a frame built from UTC instead
// of local time shows 12 where 14 belongs.
constexpr char kZone[] = "PNL-2";
constexpr time_t kZoneOffset = 2 * 3600;

// 2024-03-05 14:07:09 local time.
time_t target_time() {
  tm local{};
  local.tm_year = 124;
  local.tm_mon = 2;
  local.tm_mday = 5;
  local.tm_hour = 14;
  local.tm_min = 7;
  local.tm_sec = 9;
  return timegm(&local) - kZoneOffset;
}

constexpr size_t kClockFrameBytes = 9;

// The frame set_date_time sends when the offset brings the clock to `target`.
// The library reads the clock itself, so a call during which the second turned
// over is repeated: the frame is then compared byte for byte.
Bytes clock_frame(PtyPeer &peer, int zero_seconds) {
  setenv("TZ", kZone, 1);
  tzset();
  for (int attempt = 0; attempt < 5; ++attempt) {
    peer.clear();
    const time_t before = time(nullptr);
    set_date_time(static_cast<int>(target_time() - before), zero_seconds);
    const time_t after = time(nullptr);
    // Waits for the whole frame rather than a fixed pause, which a loaded
    // machine can outlast; a byte too many still shows in the comparison.
    peer.wait_received(kClockFrameBytes);
    if (before == after) return peer.received();
  }
  ADD_FAILURE() << "the second kept turning over";
  return {};
}

struct ClockCase {
  const char *name;
  int stb;
  int zero_seconds;
  const char *frame;
};

void PrintTo(const ClockCase &c, std::ostream *os) { *os << c.name; }

class Clock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(Clock, SendsTheLocalTimeInTheKindsFields) {
  const ClockCase &c = GetParam();
  PtyPeer peer;
  open_board(peer, c.stb);
  StdCapture capture;
  EXPECT_EQ(hex(clock_frame(peer, c.zero_seconds)), c.frame);
  EXPECT_EQ(capture.err(), "");
}

const ClockCase kClockCases[] = {
    {"Kind7", 7, 0, "21 09 18 03 05 0E 07 09 68"},
    {"Kind7ZeroSeconds", 7, 1, "21 09 18 03 05 0E 07 00 5F"},
    {"Kind3RawFields", 3, 0, "01 09 7C 02 05 0E 07 09 AB"},
    {"Kind3IgnoresTheFlag", 3, 1, "01 09 7C 02 05 0E 07 09 AB"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, Clock, ::testing::ValuesIn(kClockCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ClockFailure, Kind7ReportsTheFailedWriteAndOtherKindsLeaveItToTheWriter) {
  {
    PtyPeer peer;
    open_board(peer, 7);
    peer.hang_up();
    link_test::settle();  // the peer's reader lets go of the line
    StdCapture capture;
    set_date_time(0, 0);
    EXPECT_EQ(capture.err(), "F_set_date_time:1524 Can not write front device\n");
    frontdev_close();
  }
  {
    PtyPeer peer;
    open_board(peer, 8);
    StdCapture capture;
    set_date_time(0, 0);
    link_test::settle();
    EXPECT_EQ(capture.err(), "F_frontdev_write:690 This stb is not support\n");
    EXPECT_EQ(hex(peer.received()), "");
  }
}

// ---- MAC write ----

constexpr uint8_t kWriteKey = FRONT_EEPROM_WRITE_KEY;

// AA 20 88 01 <key> 0A 1B 2C 3D 4E 5F <check>; with the default key 0x5A the
// frame is AA 20 88 01 5A 0A 1B 2C 3D 4E 5F E2.
Bytes mac_write_frame() {
  constexpr uint8_t kCheckWithoutKey = 0xB8;
  return {0xAA, 0x20, 0x88, 0x01, kWriteKey, 0x0A,
          0x1B, 0x2C, 0x3D, 0x4E, 0x5F,      static_cast<uint8_t>(kCheckWithoutKey ^ kWriteKey)};
}

constexpr char kMacProgress[] =
    "rxD: 0x 0, chD: 0x 0\n"
    "rxD: 0x a, chD+1: 0x a\n"
    "rxD: 0x10, chD: 0x 1\n"
    "rxD: 0x1b, chD+1: 0x b\n"
    "rxD: 0x20, chD: 0x 2\n"
    "rxD: 0x2c, chD+1: 0x c\n"
    "rxD: 0x30, chD: 0x 3\n"
    "rxD: 0x3d, chD+1: 0x d\n"
    "rxD: 0x40, chD: 0x 4\n"
    "rxD: 0x4e, chD+1: 0x e\n"
    "rxD: 0x50, chD: 0x 5\n"
    "rxD: 0x5f, chD+1: 0x f\n"
    "(3)MAC write (HEX conversion):  a1b2c3d4e5f\n";

struct MacCase {
  const char *name;
  std::string text;  // may hold a NUL
  int result;
  std::string out;
  bool sent;
};

void PrintTo(const MacCase &c, std::ostream *os) { *os << c.name; }

class MacWrite : public ::testing::TestWithParam<MacCase> {};

TEST_P(MacWrite, ConvertsTheTextOrRejectsIt) {
  const MacCase &c = GetParam();
  PtyPeer peer;
  open_board(peer, 8);
  StdCapture capture;
  EXPECT_EQ(set_eepromWR_TTYS1(c.text.c_str()), c.result);
  link_test::settle();
  EXPECT_EQ(capture.out(), c.out);
  EXPECT_EQ(capture.err(), "");
  EXPECT_EQ(hex(peer.received()), c.sent ? hex(mac_write_frame()) : "");
}

const std::string kRejected = "error: MAC data(using 0-9, a-f, A-F) !\n";

const MacCase kMacCases[] = {
    {"MixedCase", "0a1B2c3D4e5F", 8,
     std::string("(2)MAC write (string): 0a1B2c3D4e5F\n") + kMacProgress, true},
    {"OnlyTwelveCharactersCount", "0a1B2c3D4e5F77:", 8,
     std::string("(2)MAC write (string): 0a1B2c3D4e5F\n") + kMacProgress, true},
    {"Colons", "0a:1B:2c:3D:4e:5F", 0, "(2)MAC write (string): 0a:1B:2c:3D:\n" + kRejected, false},
    {"LastDigitNotHex", "0a1B2c3D4e5G", 0, "(2)MAC write (string): 0a1B2c3D4e5G\n" + kRejected,
     false},
    // The digits after the NUL are not the caller's text and are never read.
    {"EndsEarly",
     std::string("0a1B2c\0"
                 "3D4e5F",
                 13),
     0, "(2)MAC write (string): 0a1B2c\n" + kRejected, false},
    {"Empty", "", 0, "(2)MAC write (string): \n" + kRejected, false},
};

INSTANTIATE_TEST_SUITE_P(Texts, MacWrite, ::testing::ValuesIn(kMacCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MacWriteKinds, KindWithoutSynchronisedFramesReportsAndReturnsZero) {
  PtyPeer peer;
  open_board(peer, 7);
  StdCapture capture;
  EXPECT_EQ(set_eepromWR_TTYS1("0a1B2c3D4e5F"), 0);
  link_test::settle();
  EXPECT_EQ(capture.out(), std::string("(2)MAC write (string): 0a1B2c3D4e5F\n") + kMacProgress);
  EXPECT_EQ(capture.err(),
            "F_send_varnok_cmd:706 This stb is not support\n"
            "F_set_eepromWR_TTYS1:1423 fail to send fip message\n");
  EXPECT_EQ(hex(peer.received()), "");
}

// ---- MAC read ----

const Bytes kReadRequest = unhex("AA 20 82 02 01 A1");
const Bytes kReadReply = unhex("AA DF 87 00 11 22 33 44 55 66 2F");
const std::string kStoredBytes = "11 22 33 44 55 66";
using Mac = std::array<uint8_t, 6>;
constexpr Mac kUntouched = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};

std::string mac_hex(const Mac &mac) { return hex(Bytes(mac.begin(), mac.end())); }

class MacRead : public ::testing::Test {
 protected:
  void SetUp() override { open_board(peer, 8); }
  PtyPeer peer;
  Mac buf = kUntouched;
};

// The reply is in the line before the 20 ms wait starts, so no busy machine
// can make it late; the quiet second is the pause the read made.
TEST_F(MacRead, ReplyInTimeFillsTheBufferAfterTheQuietSecond) {
  peer.send(kReadReply);
  StdCapture capture;
  pauses::clear();
  EXPECT_EQ(set_eepromRD_TTYS1(buf.data()), 1);
  EXPECT_EQ(pauses::count(), 1u);
  EXPECT_EQ(pauses::total(), 1s);
  EXPECT_EQ(mac_hex(buf), kStoredBytes);
  EXPECT_EQ(capture.out(), "");
  EXPECT_EQ(capture.err(), "");
  ASSERT_TRUE(peer.wait_received(kReadRequest.size()));
  link_test::settle();
  EXPECT_EQ(hex(peer.received()), hex(kReadRequest));
}

TEST_F(MacRead, NoReplyReturnsZeroAndLeavesTheBuffer) {
  StdCapture capture;
  EXPECT_EQ(set_eepromRD_TTYS1(buf.data()), 0);
  EXPECT_EQ(mac_hex(buf), mac_hex(kUntouched));
  EXPECT_EQ(capture.out(), "");
  EXPECT_EQ(capture.err(), "");
  EXPECT_EQ(hex(peer.received()), hex(kReadRequest));
}

// The reply misses the 20 ms wait; it stays in the line and the next read
// takes it, before its own request could be answered.
TEST_F(MacRead, LateReplyIsTakenByTheNextRead) {
  std::thread late([this] {
    if (!peer.wait_received(kReadRequest.size(), 5s)) return;
    std::this_thread::sleep_for(150ms);
    peer.send(kReadReply);
  });
  EXPECT_EQ(set_eepromRD_TTYS1(buf.data()), 0);
  late.join();
  EXPECT_EQ(mac_hex(buf), mac_hex(kUntouched));
  EXPECT_EQ(eeprom_ready, 0);

  EXPECT_EQ(set_eepromRD_TTYS1(buf.data()), 1);
  EXPECT_EQ(mac_hex(buf), kStoredBytes);
  ASSERT_TRUE(peer.wait_received(2 * kReadRequest.size()));
  EXPECT_EQ(hex(peer.received()), hex(kReadRequest) + " " + hex(kReadRequest));
}

// A UART with a receive FIFO hands a reply over in parts; a part that comes
// within the wait completes it. Here the head is in the line already and the
// tail answers the request: the peer races the 20 ms wait, and a busy
// machine can make it lose.
TEST_F(MacRead, ReplyInTwoPartsWithinTheWaitIsTakenWhenScheduledInTime) {
  peer.send(Bytes(kReadReply.begin(), kReadReply.begin() + 8));
  peer.answer(kReadRequest, Bytes(kReadReply.begin() + 8, kReadReply.end()), 1);
  StdCapture capture;
  EXPECT_EQ(set_eepromRD_TTYS1(buf.data()), 1);
  EXPECT_EQ(mac_hex(buf), kStoredBytes);
  EXPECT_EQ(capture.out(), "");
}

// Whatever came is parsed: a key frame becomes a key, and the caller gets the
// bytes of the last reply taken.
TEST_F(MacRead, KeyFrameInsteadOfReplyGivesZeroAndThePreviousBytes) {
  peer.send(kReadReply);
  ASSERT_EQ(set_eepromRD_TTYS1(buf.data()), 1);
  peer.send(unhex("AA DF E2 01 05 39"));
  buf = kUntouched;
  clear_key_events();
  EXPECT_EQ(set_eepromRD_TTYS1(buf.data()), 0);
  EXPECT_EQ(mac_hex(buf), kStoredBytes);
  EXPECT_EQ(key_ready, 1);
  EXPECT_EQ(pending_key, keys[5] & 0xFF);
}

// Whatever a read begins with, the bytes go to the key parser: the
// controller's acknowledgement bytes are skipped, noise is reported a byte at
// a time, and neither the reply nor a key behind them is lost. The bytes are
// in the line before the request, so no deadline is raced.
TEST_F(MacRead, SkippedAndUnknownBytesBeforeTheReplyLoseNothing) {
  const Bytes bad_key = unhex("AA DF E2 02 07 39");  // check byte 38
  const Bytes front_press_7 = unhex("AA DF E2 02 07 38");
  peer.send(unhex("06 15 6E 55") + bad_key + kReadReply + front_press_7);
  StdCapture capture;
  EXPECT_EQ(set_eepromRD_TTYS1(buf.data()), 1);
  EXPECT_EQ(mac_hex(buf), kStoredBytes);
  EXPECT_EQ(MainGetKey(), 0x0207);
  capture.stop();
  auto unknown = [](const char *byte) {
    return std::string("??? unknown header(0x") + byte + ") type. skip one byte\n";
  };
  EXPECT_EQ(capture.err(), unknown("55") + "F_process_kbdbuf_zb40:2576 checksum error\n" +
                               unknown("df") + unknown("e2") + unknown("02") + unknown("07") +
                               unknown("39"));
  EXPECT_EQ(capture.out(), "");
}

// Kinds 1 and 2 read the EEPROM too; their key frames behind the skipped
// bytes come out in order.
TEST(MacReadKinds, Kind2KeysBehindSkippedBytesComeOutInOrder) {
  PtyPeer peer;
  open_board(peer, 2);
  auto key = [](uint8_t raw) {
    return unhex("AA DF E1") + Bytes{raw, static_cast<uint8_t>(0xDF ^ 0xE1 ^ raw)};
  };
  peer.send(unhex("06 15 6E 55") + key(21) + key(22));
  Mac buf = kUntouched;
  StdCapture capture;
  EXPECT_EQ(set_eepromRD_TTYS1(buf.data()), 0);
  EXPECT_EQ(MainGetKey(), 23);
  EXPECT_EQ(MainGetKey(), 35);
  capture.stop();
  EXPECT_EQ(capture.err(),
            "F_process_kbdbuf_zb70:2038 ??? unknown header(0x55) type. skip one byte\n");
}

TEST(MacReadKinds, KindWithoutSynchronisedFramesReportsAndWaitsInVain) {
  PtyPeer peer;
  open_board(peer, 7);
  Mac buf = kUntouched;
  StdCapture capture;
  EXPECT_EQ(set_eepromRD_TTYS1(buf.data()), 0);
  EXPECT_EQ(capture.err(),
            "F_send_varnok_cmd:706 This stb is not support\n"
            "F_set_eepromRD_TTYS1:1450 fail to send fip message\n");
  EXPECT_EQ(mac_hex(buf), mac_hex(kUntouched));
}

}  // namespace
