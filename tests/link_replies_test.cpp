// Replies of the controller, the identification requests and the raw reader,
// against a pty that plays the kind-7 controller.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "case_name.h"
#include "capture.h"
#include "marker_dir.h"
#include "link_helpers.h"
#include "pty_peer.h"

using namespace std::chrono_literals;
using link_test::open_line;

namespace {

struct AckCase {
  const char *reply;  // what the controller sends; "" for silence
  int result;
  const char *out;
  const char *err;
  const char *markers;  // the marker files made, sorted, one a line
};

const AckCase kAckCases[] = {
    // Acknowledgements and their status codes.
    {"10 04 FA 0E", 0xFA, "", "", ""},
    {"10 04 A3 B7", 0xA3, "P_STATUS = 0xa3\n", "", ""},
    {"10 04 A1 B5", 0xA1, "P_STATUS = 0xa1\n", "", ""},
    {"10 04 A4 B8", 0xA4, "P_STATUS = 0xa4\n", "", ""},
    {"10 04 A0 B4", 0xA0, "", "Wrong ACK(0x10)\n", ""},
    {"10 04 A5 B9", 0xA5, "", "Wrong ACK(0x10)\n", ""},
    {"10 04 FB 0F", 0xFB, "", "Command Fail\n", ""},
    {"10 04 FC 10", 0xFC, "", "Checksum Error\n", ""},
    {"10 04 00 14", 0x00, "", "Wrong ACK(0x10)\n", ""},
    // Mode reports: silent, the mode is the result.
    {"12 04 A3 B9", 0xA3, "", "", ""},
    {"12 04 A4 BA", 0xA4, "", "", ""},
    {"12 04 CC E2", 0xCC, "", "", ""},
    // Identity: tags in any letter case, then the version form, then unknown.
    {"13 08 4B 4F 4C 4D 00 00", 0, "Micom Project KOLM\n", "", ".front_kolm\n"},
    {"13 08 6B 6F 6C 6D 00 00", 0, "Micom Project KOLM\n", "", ".front_kolm\n"},
    {"13 08 42 72 45 76 41 00", 0, "Micom Project BREVA\n", "", ".front_breva\n"},
    {"13 08 7A 62 72 7A 6E 00", 0, "Micom Project ZB50S_RZN Front\n", "", ".front_rzn\n"},
    {"13 05 21 07 40", 0, "PCB Version : 0x21\nMicom Version : 0x7\n", "", ".front_old\n"},
    // A tag wins over the version form.
    {"13 05 4B 4F 4C 4D 00", 0, "Micom Project KOLM\n", "", ".front_kolm\n"},
    {"13 06 42 52 45 56 00", 0, "", "", ".front_unknown\n"},  // BREV is no tag
    {"13 06 4B 4F 4C 00 00", 0, "", "", ".front_unknown\n"},
    // Device reports: one line and one marker per fitted device; bits 3 to 7 ignored.
    {"14 04 05 1D", 5, "HDD Detected\nSCART Detected\n", "", "HAVE_HDD\nHAVE_SCART\n"},
    {"14 04 07 1F", 7, "HDD Detected\nRF Detected\nSCART Detected\n", "",
     "HAVE_HDD\nHAVE_RF\nHAVE_SCART\n"},
    {"14 04 FA 12", 0xFA, "RF Detected\n", "", "HAVE_RF\n"},
    {"14 04 00 18", 0, "", "", ""},
    // Anything else, silence included.
    {"55 04 33 8C", 0x33, "", "Fail to Receive ACK 55\n", ""},
    {"11 05 01 0A 21", 0x01, "", "Fail to Receive ACK 11\n", ""},
    {"", 0, "", "Fail to Receive ACK 00\n", ""},
};

void PrintTo(const AckCase &c, std::ostream *os) { *os << "[" << c.reply << "]"; }

class AckReply : public testing::TestWithParam<AckCase> {};

TEST_P(AckReply, ResultConsoleLinesAndMarkers) {
  const AckCase &c = GetParam();
  PtyPeer peer;
  MarkerDir markers;
  ASSERT_GE(open_line(peer, 7), 0);
  if (c.reply[0] != '\0') peer.send(unhex(c.reply));

  StdCapture cap;
  const int result = frontdev_ack();
  cap.stop();

  EXPECT_EQ(result, c.result);
  EXPECT_EQ(cap.out(), c.out);
  EXPECT_EQ(cap.err(), c.err);
  EXPECT_EQ(markers.files(), c.markers);
  if (c.reply[0] != '\0') {
    EXPECT_TRUE(FD_ISSET(front_fd, &rset));
  }
}

std::string ack_name(const testing::TestParamInfo<AckCase> &info) {
  return info.param.reply[0] == '\0' ? "Silence" : "Reply_" + name_word(info.param.reply);
}

INSTANTIATE_TEST_SUITE_P(Headers, AckReply, testing::ValuesIn(kAckCases), ack_name);

TEST(Ack, ReadsAtMostTenBytesAndLeavesTheRestForTheNextReader) {
  PtyPeer peer;
  ASSERT_GE(open_line(peer, 7), 0);
  peer.send(unhex("10 04 FB 0F 00 00 00 00 00 00 10 04 FA 0E"));
  link_test::settle(20ms);

  StdCapture first;
  EXPECT_EQ(frontdev_ack(), 0xFB);
  EXPECT_EQ(first.err(), "Command Fail\n");
  StdCapture second;
  EXPECT_EQ(frontdev_ack(), 0xFA);
  EXPECT_EQ(second.err(), "");
}

TEST(Ack, GivesUpAfterFortyMilliseconds) {
  PtyPeer peer;
  ASSERT_GE(open_line(peer, 7), 0);
  StdCapture cap;
  const auto start = PtyPeer::Clock::now();
  EXPECT_EQ(frontdev_ack(), 0);
  EXPECT_GE(PtyPeer::Clock::now() - start, 40ms);
  EXPECT_EQ(cap.err(), "Fail to Receive ACK 00\n");
}

class Reader : public testing::Test {
 protected:
  void SetUp() override { ASSERT_GE(open_line(peer_, 7), 0); }
  // Waits until the line has something to read, as frontdev_read's callers do.
  bool readable() {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(front_fd, &set);
    timeval wait{1, 0};
    return select(front_fd + 1, &set, nullptr, nullptr, &wait) > 0;
  }
  PtyPeer peer_;
};

TEST_F(Reader, AppendsBehindWhatTheBufferHolds) {
  gKbdBuf[0] = 0x11;
  gKbdBuf[1] = 0x05;
  gKbdLen = 2;
  peer_.send(unhex("01 0A 21"));
  ASSERT_TRUE(readable());
  link_test::settle(20ms);
  EXPECT_EQ(frontdev_read(), 1);
  EXPECT_EQ(gKbdLen, 5);
  EXPECT_EQ(hex(Bytes(gKbdBuf, gKbdBuf + gKbdLen)), "11 05 01 0A 21");
}

TEST_F(Reader, TakesOnlyWhatFitsThenDropsWhileTheBufferIsFull) {
  gKbdLen = 30;
  for (int i = 0; i < 30; ++i) gKbdBuf[i] = static_cast<uint8_t>(i);
  peer_.send(unhex("A0 A1 A2 A3 A4"));
  ASSERT_TRUE(readable());
  link_test::settle(20ms);
  EXPECT_EQ(frontdev_read(), 1);
  ASSERT_EQ(gKbdLen, 32);
  EXPECT_EQ(gKbdBuf[30], 0xA0);
  EXPECT_EQ(gKbdBuf[31], 0xA1);

  const Bytes before(gKbdBuf, gKbdBuf + 32);
  ASSERT_TRUE(readable());
  EXPECT_EQ(frontdev_read(), 1);  // A2 A3 A4 read and dropped
  EXPECT_EQ(gKbdLen, 32);
  EXPECT_EQ(hex(Bytes(gKbdBuf, gKbdBuf + 32)), hex(before));
  EXPECT_EQ(frontdev_read(), 1);  // nothing waiting, still full: still 1
  EXPECT_EQ(frontdev_read(), 1);
}

TEST_F(Reader, NothingWaitingIsTheEndOfData) {
  StdCapture cap;
  EXPECT_EQ(frontdev_read(), 0);
  EXPECT_EQ(gKbdLen, 0);
  EXPECT_EQ(cap.err(), "");
}

// A tty without VMIN and VTIME gives 0 at once; a non-blocking pipe with
// nothing in it is what says "would block".
TEST_F(Reader, WouldBlockIsReportedAndGivesZero) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  frontdev_close();
  front_fd = fds[0];
  StdCapture cap;
  EXPECT_EQ(frontdev_read(), 0);
  EXPECT_EQ(gKbdLen, 0);
  EXPECT_EQ(cap.err(), "F_frontdev_read:778 EINTR or EAGAIN error in IR_REM\n");
  front_fd = -1;
  close(fds[0]);
  close(fds[1]);
}

TEST_F(Reader, OtherReadErrorsGiveMinusOneSilently) {
  close(front_fd);
  StdCapture cap;
  EXPECT_EQ(frontdev_read(), -1);
  EXPECT_EQ(cap.err(), "");
  front_fd = -1;
}

struct RequestCase {
  int stb;
  int wait;
  const char *op;       // "version" or "device"
  const char *request;  // bytes on the line; "" for nothing
  const char *reply;    // the controller's answer to the request
  int result;
  const char *out;
};

const RequestCase kRequestCases[] = {
    {7, 1, "version", "27 03 2A", "13 05 21 07 40", 0, "PCB Version : 0x21\nMicom Version : 0x7\n"},
    {7, 1, "device", "28 03 2B", "14 04 05 1D", 5, "HDD Detected\nSCART Detected\n"},
    {7, 1, "device", "28 03 2B", "10 04 A3 B7", 0xA3, "P_STATUS = 0xa3\n"},
    {7, 0, "version", "27 03 2A", "13 05 21 07 40", 0, ""},
    {7, 0, "device", "28 03 2B", "14 04 05 1D", 0, ""},
    {8, 1, "version", "AA 20 61 03 42", "", 1, ""},
    {8, 0, "device", "AA 20 51 03 72", "", 1, ""},
    {3, 1, "version", "", "", 0, ""},
    {4, 1, "device", "", "", 0, ""},
    {1, 1, "device", "", "", 0, ""},
    {2, 0, "version", "", "", 0, ""},
};

void PrintTo(const RequestCase &c, std::ostream *os) {
  *os << c.op << " kind " << c.stb << " wait " << c.wait << " answer [" << c.reply << "]";
}

class Identification : public testing::TestWithParam<RequestCase> {};

TEST_P(Identification, SendsTheRequestOfTheKindAndWaitsOnlyOnKind7) {
  const RequestCase &c = GetParam();
  PtyPeer peer;
  MarkerDir markers;
  ASSERT_GE(open_line(peer, c.stb), 0);
  // The answer is in the line before the request's wait starts: a peer that
  // answered the request would race the 40 ms wait.
  if (c.reply[0] != '\0') peer.send(unhex(c.reply));
  auto request = std::string(c.op) == "version" ? front_version_check : front_device_check;

  StdCapture cap;
  EXPECT_EQ(request(c.wait), c.result);
  cap.stop();
  link_test::settle();

  EXPECT_EQ(hex(peer.received()), hex(unhex(c.request)));
  EXPECT_EQ(cap.out(), c.out);
  EXPECT_EQ(cap.err(), "");
  if (c.stb == 7 && c.wait == 0) {
    // Not read: the answer waits for the next reader.
    StdCapture later;
    frontdev_ack();
    EXPECT_NE(later.out(), "");
  }
}

std::string identification_name(const testing::TestParamInfo<RequestCase> &info) {
  const RequestCase &c = info.param;
  return "Kind" + std::to_string(c.stb) + "_" + name_word(c.op) + (c.wait != 0 ? "_Waited" : "") +
         (c.reply[0] != '\0' ? "_Answered_" + name_word(c.reply) : "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, Identification, testing::ValuesIn(kRequestCases),
                         identification_name);

TEST(Identification, WaitsOnKind7EvenWhenNothingAnswers) {
  PtyPeer peer;
  ASSERT_GE(open_line(peer, 7), 0);
  StdCapture cap;
  EXPECT_EQ(front_device_check(1), 0);
  EXPECT_EQ(cap.err(), "Fail to Receive ACK 00\n");
}

struct StatusCase {
  int stb;
  void (*op)();
  const char *wire;
  const char *err;
};

// The board-status requests hand their frame to the writer whatever the kind;
// the writer decides, and on kinds 3 and 4 a 3-byte frame carries no checksum.
const StatusCase kStatusCases[] = {
    {7, get_board_status_zb50, "28 03 2B", ""},
    {3, get_board_status_zb50, "28 03 00", ""},
    {4, get_board_status_zb50, "28 03 00", ""},
    {8, get_board_status_zb50, "", "F_frontdev_write:690 This stb is not support\n"},
    {8, get_board_status_zb40, "AA 20 51 03 72", ""},
    {1, get_board_status_zb40, "AA 20 51 03 72", ""},
    {2, get_board_status_zb40, "AA 20 51 03 72", ""},
    {7, get_board_status_zb40, "",
     "F_send_varnok_cmd:706 This stb is not support\n"
     "F_get_board_status_zb40:959 fail to send fip message\n"},
};

void PrintTo(const StatusCase &c, std::ostream *os) { *os << "kind " << c.stb << ": " << c.wire; }

class BoardStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(BoardStatus, GoesOutThroughTheWriterWithoutWaiting) {
  const StatusCase &c = GetParam();
  PtyPeer peer;
  ASSERT_GE(open_line(peer, c.stb), 0);
  peer.answer(unhex("28 03 2B"), unhex("14 04 05 1D"));
  StdCapture cap;
  c.op();
  cap.stop();
  link_test::settle();
  EXPECT_EQ(hex(peer.received()), hex(unhex(c.wire)));
  EXPECT_EQ(cap.err(), c.err);
  EXPECT_EQ(cap.out(), "");
}

std::string status_name(const testing::TestParamInfo<StatusCase> &info) {
  return "Kind" + std::to_string(info.param.stb) + "_" + name_word(info.param.wire);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BoardStatus, testing::ValuesIn(kStatusCases), status_name);

struct FailureCase {
  const char *name;
  int stb;
  std::function<void()> call;
  const char *err;
};

// The controller hangs up: every write fails and each request says so with its
// own number. A waiting kind-7 request still listens, and hears nothing.
const FailureCase kFailureCases[] = {
    {"version_7", 7, [] { front_version_check(0); },
     "F_front_version_check:3334 Can not write front device\n"},
    {"version_7_wait", 7, [] { front_version_check(1); },
     "F_front_version_check:3334 Can not write front device\nFail to Receive ACK 00\n"},
    {"version_8", 8, [] { front_version_check(1); },
     "F_front_version_check:3351 fail to send fip message\n"},
    {"device_7", 7, [] { front_device_check(0); },
     "F_front_device_check:3369 Can not write front device\n"},
    {"device_8", 8, [] { front_device_check(0); },
     "F_front_device_check:3387 fail to send fip message\n"},
    {"zb50", 7, get_board_status_zb50, "F_get_board_status_zb50:943 Can not write front device\n"},
    {"zb40", 8, get_board_status_zb40, "F_get_board_status_zb40:959 fail to send fip message\n"},
};

void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

class HungUp : public testing::TestWithParam<FailureCase> {};

TEST_P(HungUp, EveryRequestReportsItsOwnNumber) {
  const FailureCase &c = GetParam();
  signal(SIGHUP, SIG_IGN);  // the line may be this process's terminal
  PtyPeer peer;
  ASSERT_GE(open_line(peer, c.stb), 0);
  peer.hang_up();
  StdCapture cap;
  c.call();
  EXPECT_EQ(cap.err(), c.err);
}

TEST_P(HungUp, AClosedDeviceFailsTheSameWay) {
  const FailureCase &c = GetParam();
  PtyPeer peer;
  ASSERT_GE(open_line(peer, c.stb), 0);
  frontdev_close();
  StdCapture cap;
  c.call();
  EXPECT_EQ(cap.err(), c.err);
}

std::string hung_up_name(const testing::TestParamInfo<FailureCase> &info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Requests, HungUp, testing::ValuesIn(kFailureCases), hung_up_name);

}  // namespace
