// The two command frame writers: exact bytes on the line, refusals, write
// errors and the pacing of plain frames.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <ostream>
#include <string>

#include "case_name.h"
#include "capture.h"
#include "link_helpers.h"
#include "pty_peer.h"

using namespace std::chrono_literals;
using link_test::open_line;
using link_test::use_descriptor;

namespace {

// Checks the two writers from the far end of the line. Table rows drive frontdev_write and
// send_varnok_cmd over a pty opened for a board kind, and the bytes that arrive are compared with
// the row's wire string. Refusals and failing writes go through the PipeLine fixture instead:
// use_descriptor hands its write end to the writers, so a test can read back, fill or break the
// channel. The last test times two plain frames in a row. All of them share the library's globals
// finfo and front_fd, so each test sets the kind and descriptor before its first write.
struct PlainCase {
  int stb;
  const char *frame;  // as the caller builds it; the last byte is overwritten
  // Its byte count is also the result the writer must return, 3 for the first row.
  const char *wire;
};

// Kinds 3 and 4 checksum only the lengths 4, 7, 8 and 9; kind 7 every length.
const PlainCase kPlainCases[] = {
    {7, "28 03 FF", "28 03 2B"},
    {7, "22 05 FF FF 00", "22 05 FF FF 25"},  // the sum wraps at 256
    {7, "24 05 41 42 00", "24 05 41 42 AC"},
    {3, "10 04 80 00", "10 04 80 94"},
    {4, "04 07 2D 56 46 44 00", "04 07 2D 56 46 44 18"},
    {3, "14 08 01 02 03 04 05 00", "14 08 01 02 03 04 05 2B"},
    {4, "01 09 10 20 30 40 50 60 00", "01 09 10 20 30 40 50 60 5A"},
    {3, "28 03 77", "28 03 00"},
    {4, "22 05 01 02 77", "22 05 01 02 00"},
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of PlainCase;
// without it a failing row is printed as raw bytes.
void PrintTo(const PlainCase &c, std::ostream *os) { *os << "kind " << c.stb << ": " << c.wire; }

class PlainFrame : public testing::TestWithParam<PlainCase> {};

TEST_P(PlainFrame, GoesOutWithItsChecksumAndCompletesTheCallersBuffer) {
  const PlainCase &c = GetParam();
  PtyPeer peer;
  ASSERT_GE(open_line(peer, c.stb), 0);
  Bytes frame = unhex(c.frame);
  const Bytes wire = unhex(c.wire);

  StdCapture cap;
  const int result = frontdev_write(frame);
  cap.stop();

  EXPECT_EQ(result, static_cast<int>(wire.size()));
  EXPECT_EQ(hex(frame), hex(wire));
  ASSERT_TRUE(peer.wait_received(wire.size()));
  // Gives surplus bytes time to arrive, so a frame sent twice or too long fails the comparison
  // below.
  link_test::settle(20ms);
  EXPECT_EQ(hex(peer.received()), hex(wire));
  EXPECT_EQ(cap.out(), "");
  EXPECT_EQ(cap.err(), "");
}

// Kind and frame together must differ from row to row, because gtest refuses two cases of the same
// name in one suite.
std::string plain_name(const testing::TestParamInfo<PlainCase> &info) {
  return "Kind" + std::to_string(info.param.stb) + "_" + name_word(info.param.frame);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlainFrame, testing::ValuesIn(kPlainCases), plain_name);

struct SyncCase {
  int stb;
  unsigned group;
  const char *payload;
  const char *wire;
  int result;
};

// The third wire byte holds the group in its high four bits and the payload length in its low
// four; the last byte is the XOR of everything after AA. For group 1 and payload 81 that is 0x20 ^
// 0x11 ^ 0x81 = 0xB0. The result counts payload bytes sent, not the whole frame, so the
// thirteen-byte payload gives 12.
const SyncCase kSyncCases[] = {
    {8, 1, "81", "AA 20 11 81 B0", 1},
    {8, 16, "40", "AA 20 01 40 61", 1},  // only the low four bits of the group
    {2, 6, "02 00", "AA 20 62 02 00 40", 2},
    {1, 4, "", "AA 20 40 60", 0},
    {8, 2, "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D",
     "AA 20 2C 01 02 03 04 05 06 07 08 09 0A 0B 0C 00", 12},  // cut to twelve
    {1, 7, "20 21 22 23 24 25 26 27 28 29 20", "AA 20 7B 20 21 22 23 24 25 26 27 28 29 20 7A", 11},
};

void PrintTo(const SyncCase &c, std::ostream *os) { *os << "kind " << c.stb << ": " << c.wire; }

class SyncFrame : public testing::TestWithParam<SyncCase> {};

TEST_P(SyncFrame, GoesOutWithHeaderAndCheckByte) {
  const SyncCase &c = GetParam();
  PtyPeer peer;
  ASSERT_GE(open_line(peer, c.stb), 0);
  const Bytes payload = unhex(c.payload);
  const Bytes wire = unhex(c.wire);

  StdCapture cap;
  const int result = send_varnok_cmd(c.group, payload);
  cap.stop();

  EXPECT_EQ(result, c.result);
  ASSERT_TRUE(peer.wait_received(wire.size()));
  link_test::settle(20ms);
  EXPECT_EQ(hex(peer.received()), hex(wire));
  EXPECT_EQ(cap.out(), "");
  EXPECT_EQ(cap.err(), "");
}

std::string sync_name(const testing::TestParamInfo<SyncCase> &info) {
  return "Kind" + std::to_string(info.param.stb) + "_Group" + std::to_string(info.param.group) +
         "_" + name_word(info.param.payload);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SyncFrame, testing::ValuesIn(kSyncCases), sync_name);

// A pipe stands in for the line when the test must see exactly what was
// written, or make the write fail.
class PipeLine : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
  void TearDown() override {
    // The global must not keep the number of a pipe end that is about to be closed, or a later
    // write could reach whatever file gets that number next.
    front_fd = -1;
    if (fds_[0] >= 0) close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  // Bytes waiting in the pipe, without blocking.
  Bytes drain() {
    // Without this the read after the last byte would wait for ever, since the test still holds
    // the write end open.
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    Bytes out;
    uint8_t buf[256];
    ssize_t n;
    while ((n = read(fds_[0], buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    return out;
  }
  // Leaves the write side non-blocking and full.
  void fill() {
    fcntl(fds_[1], F_SETFL, O_NONBLOCK);
    uint8_t junk[4096] = {};
    while (write(fds_[1], junk, sizeof junk) > 0) {
    }
    uint8_t one = 0;
    // A large write can be refused while a little room is left, so single bytes use up the rest;
    // after that even a 3-byte frame finds no space.
    while (write(fds_[1], &one, 1) > 0) {
    }
    // Both loops stop on any error, and only EAGAIN shows that the pipe is full and not broken.
    ASSERT_EQ(errno, EAGAIN);
  }
  int fds_[2] = {-1, -1};
};

TEST_F(PipeLine, PlainWriterRefusesTheKindsThatDoNotSpeakPlainFrames) {
  for (int stb : {0, 1, 2, 5, 6, 8}) {
    SCOPED_TRACE(stb);
    use_descriptor(stb, fds_[1]);
    Bytes frame = unhex("28 03 00");
    StdCapture cap;
    EXPECT_EQ(frontdev_write(frame), 0);
    EXPECT_EQ(cap.err(), "F_frontdev_write:690 This stb is not support\n");
    EXPECT_EQ(cap.out(), "");
    // The last byte is still 00 and not the checksum 2B, so a refused kind leaves the caller's
    // buffer untouched.
    EXPECT_EQ(hex(frame), "28 03 00");
    EXPECT_EQ(hex(drain()), "");
  }
}

TEST_F(PipeLine, SyncWriterRefusesTheKindsThatDoNotSpeakSyncFrames) {
  const Bytes payload = unhex("81");
  for (int stb : {0, 3, 4, 5, 6, 7}) {
    SCOPED_TRACE(stb);
    use_descriptor(stb, fds_[1]);
    StdCapture cap;
    EXPECT_EQ(send_varnok_cmd(1, payload), 0);
    EXPECT_EQ(cap.err(), "F_send_varnok_cmd:706 This stb is not support\n");
    EXPECT_EQ(cap.out(), "");
    EXPECT_EQ(hex(drain()), "");
  }
}

TEST_F(PipeLine, PlainWriteThatWouldBlockIsReportedOnceAndCountsAsNoFailure) {
  fill();
  use_descriptor(7, fds_[1]);
  Bytes frame = unhex("28 03 00");
  StdCapture cap;
  EXPECT_EQ(frontdev_write(frame), 0);
  EXPECT_EQ(cap.err(), "F_frontdev_write:671 EINTR or EAGAIN error in IR_REM.\n");

  // A caller sees 0, not a failure, so only the writer's line appears.
  StdCapture caller;
  get_board_status_zb50();
  EXPECT_EQ(caller.err(), "F_frontdev_write:671 EINTR or EAGAIN error in IR_REM.\n");
  EXPECT_EQ(caller.out(), "");
}

TEST_F(PipeLine, FailedWritesGiveMinusOneAndMinusFiveWithoutAMessage) {
  close(fds_[0]);
  // TearDown closes whatever is not negative, so this keeps it from closing the same number twice.
  fds_[0] = -1;
  signal(SIGPIPE, SIG_IGN);  // the reader is gone: EPIPE, not the signal

  use_descriptor(7, fds_[1]);
  Bytes frame = unhex("28 03 00");
  StdCapture plain;
  EXPECT_EQ(frontdev_write(frame), -1);
  EXPECT_EQ(plain.err(), "");

  use_descriptor(8, fds_[1]);
  StdCapture sync;
  EXPECT_EQ(send_varnok_cmd(1, unhex("81")), -5);
  EXPECT_EQ(sync.err(), "");
}

TEST_F(PipeLine, SyncWriterSendsAtOnceEvenIntoAFullLine) {
  fill();
  use_descriptor(8, fds_[1]);
  StdCapture cap;
  // The full pipe that makes the plain writer print a line and return 0 is an ordinary failure
  // here: -5 and no message.
  EXPECT_EQ(send_varnok_cmd(5, unhex("03")), -5);
  EXPECT_EQ(cap.err(), "");
}

TEST(PlainFramePacing, TenMillisecondsBeforeAndAfterEveryFrame) {
  PtyPeer peer;
  ASSERT_GE(open_line(peer, 7), 0);
  Bytes first = unhex("27 03 00");
  Bytes second = unhex("28 03 00");

  const auto start = PtyPeer::Clock::now();
  ASSERT_EQ(frontdev_write(first), 3);
  const auto between = PtyPeer::Clock::now();
  ASSERT_EQ(frontdev_write(second), 3);
  const auto end = PtyPeer::Clock::now();

  ASSERT_TRUE(peer.wait_received(6));
  const auto timed = peer.timed_received();
  // Only lower bounds are tested, because a busy machine can stretch a pause but not shorten it.
  EXPECT_GE(between - start, 20ms);
  EXPECT_GE(end - between, 20ms);
  EXPECT_GE(timed.front().at - start, 10ms);  // the pause comes before the frame too
  // Entry 3 is the first byte of the second frame: 10 ms before and 10 ms after the first frame,
  // then 10 ms before its own.
  EXPECT_GE(timed[3].at - start, 30ms);       // two frames are at least 20 ms apart
  EXPECT_EQ(hex(peer.received()), "27 03 2A 28 03 2B");
}

}  // namespace
