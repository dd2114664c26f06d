// The serial receive path through MainGetKey on a pty: key frames of every
// serial board kind reach their parser, no key event is lost, and no byte of
// a read is thrown away while it can still make a frame.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "case_name.h"
#include "capture.h"
#include "keys/keys.h"
#include "link/link.h"
#include "panel_frames.h"
#include "pty_peer.h"

namespace {

using namespace std::chrono_literals;

constexpr int kNoKeyResult = 0xFE;

void settle() { std::this_thread::sleep_for(30ms); }

void start(int model, int stb) {
  StdCapture quiet;
  init_front(model, stb, 1);
}

struct Polled {
  int result;
  std::string out, err;
};

Polled poll_key() {
  StdCapture cap;
  const int result = MainGetKey();
  return {result, cap.out(), cap.err()};
}

int bytes_waiting_on_line() {
  int n = -1;
  ioctl(front_fd, FIONREAD, &n);
  return n;
}

// Sends as the controller and waits until the line holds every byte sent: a
// fixed pause can end before they arrive (on a loaded machine the next part
// of a split frame would then be read together with them).
void send_to_line(PtyPeer &peer, const Bytes &bytes) {
  const int expected = bytes_waiting_on_line() + static_cast<int>(bytes.size());
  peer.send(bytes);
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (bytes_waiting_on_line() < expected && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(1ms);
}

Polled poll_after(PtyPeer &peer, const Bytes &bytes) {
  send_to_line(peer, bytes);
  return poll_key();
}

// Kind 7 key frame: source and press/release in byte 2, raw code, sum.
Bytes plain7(uint8_t action, uint8_t raw) {
  return {0x11, 0x05, action, raw, static_cast<uint8_t>(0x11 + 0x05 + action + raw)};
}
constexpr uint8_t kRemotePress = 0x01;
constexpr uint8_t kRemoteRelease = 0x11;

// Every key result of up to `calls` calls, in order.
std::vector<int> keys_polled(int calls) {
  std::vector<int> got;
  for (int i = 0; i < calls; ++i) {
    const int r = MainGetKey();
    if ((r & 0xFF) != kNoKeyResult) got.push_back(r);
  }
  return got;
}

// ---- Key frames of every serial board kind ----

struct KindCase {
  const char *name;
  int model, stb;
  Bytes frame;
  int result;
};

class EveryKind : public testing::TestWithParam<KindCase> {};

TEST_P(EveryKind, KeyFrameReachesTheCaller) {
  const KindCase &c = GetParam();
  PtyPeer peer;
  start(c.model, c.stb);
  settle();
  const Polled p = poll_after(peer, c.frame);
  EXPECT_EQ(p.result, c.result);
  EXPECT_EQ(p.out + p.err, "");
  EXPECT_EQ(gKbdLen, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Receive, EveryKind,
    testing::Values(KindCase{"Kind1", 1, 1, sync_frame(0xE, {21}), 23},
                    KindCase{"Kind2", 1, 2, sync_frame(0xE, {21}), 23},
                    KindCase{"Kind2PowerKey", 1, 2, sync_frame(0xE, {1}), 241},
                    KindCase{"Kind3", 1, 3, {0x12, 0x05, 0x01, 0x05, 0x1D}, 5},
                    KindCase{"Kind3Menu", 1, 3, {0x12, 0x05, 0x01, 0x0A, 0x22}, 68},
                    KindCase{"Kind4Model2", 2, 4, {0x12, 0x06, 0x00, 0x00, 0x2C, 0x00}, 5},
                    KindCase{"Kind7", 1, 7, plain7(kRemotePress, 10), 0x010A},
                    KindCase{"Kind8", 1, 8, sync_frame(0xE, {0x01, 0x05}), 0x0105},
                    KindCase{"Kind8Front", 1, 8, sync_frame(0xE, {0x02, 0x05}), 0x0205},
                    // The controller's acknowledgement bytes begin many a read.
                    KindCase{"Kind1BehindAnAckByte", 1, 1, Bytes{0x06} + sync_frame(0xE, {21}), 23},
                    KindCase{"Kind2BehindSkipBytes", 1, 2,
                             Bytes{0x06, 0x15, 0x6E} + sync_frame(0xE, {21}), 23},
                    KindCase{"Kind8BehindAnAckByte", 1, 8,
                             Bytes{0x06} + sync_frame(0xE, {0x01, 0x05}), 0x0105}),
    [](const auto &info) { return std::string(info.param.name); });

// Kinds 3 and 4: 12 xx A3/A4 stays a mode report, 0x10 an acknowledgement.
TEST(Kind3, ModeReportsAndAcknowledgementsStayReplies) {
  PtyPeer peer;
  start(1, 3);
  settle();
  Polled p = poll_after(peer, {0x12, 0x04, 0xA4, 0xBA});
  EXPECT_EQ(p.result, 56);
  EXPECT_EQ(p.out, "Sleep Mode\n");
  p = poll_after(peer, {0x10, 0x04, 0xFB, 0x0F});
  EXPECT_EQ(p.result, 254);
  EXPECT_EQ(p.err, "Command Fail\n");
  EXPECT_EQ(gKbdLen, 0);
}

// Kind 7 keeps its own key header; synchronised frames are still foreign there.
TEST(Kind7, SynchronisedFrameIsStillAWrongHeader) {
  PtyPeer peer;
  start(1, 7);
  const Polled p = poll_after(peer, sync_frame(0xE, {0x01, 0x05}));
  EXPECT_EQ(p.result, 0x00FE);
  EXPECT_EQ(p.err, "Wrong Header.0xaa\n");
}

// ---- No key event is lost ----

TEST(Kind7, PressAndReleaseInOneReadAreDeliveredInOrder) {
  PtyPeer peer;
  start(1, 7);
  send_to_line(peer, plain7(kRemotePress, 10) + plain7(kRemoteRelease, 10));
  EXPECT_EQ(poll_key().result, 0x010A);
  EXPECT_EQ(poll_key().result, 0xF10A);
  EXPECT_EQ(poll_key().result, 0xF1FE);  // no key: the kind of the last event posted
}

TEST(Kind7, BurstOfSixFramesGivesSixResultsInOrder) {
  PtyPeer peer;
  start(1, 7);
  Bytes burst;
  for (uint8_t raw = 1; raw <= 6; ++raw) burst = burst + plain7(kRemotePress, raw);
  send_to_line(peer, burst);
  for (int raw = 1; raw <= 6; ++raw) EXPECT_EQ(poll_key().result, 0x0100 | raw);
  EXPECT_EQ(poll_key().result, 0x01FE);
}

// 100 bytes: more than one read, and more than the receive buffer holds.
TEST(Kind7, TwentyFramesWrittenAtOnceDeliverEveryKey) {
  PtyPeer peer;
  start(1, 7);
  Bytes burst;
  std::vector<int> sent;
  for (uint8_t i = 0; i < 20; ++i) {
    const uint8_t action = i % 2 == 0 ? kRemotePress : kRemoteRelease;
    const uint8_t raw = static_cast<uint8_t>(0x20 + i / 2);
    burst = burst + plain7(action, raw);
    sent.push_back((action == kRemotePress ? 0x0100 : 0xF100) | raw);
  }
  send_to_line(peer, burst);
  StdCapture quiet;
  EXPECT_EQ(keys_polled(40), sent);
  quiet.stop();
  EXPECT_EQ(quiet.out() + quiet.err(), "");
}

TEST(Kind7, QueuedEventIsReturnedWithoutReading) {
  PtyPeer peer;
  start(1, 7);
  send_to_line(peer, plain7(kRemotePress, 1) + plain7(kRemotePress, 2));
  EXPECT_EQ(poll_key().result, 0x0101);
  send_to_line(peer, plain7(kRemotePress, 3));
  EXPECT_EQ(poll_key().result, 0x0102);
  EXPECT_EQ(bytes_waiting_on_line(), 5);  // left for the next call
  EXPECT_EQ(poll_key().result, 0x0103);
}

// The result of kinds 7 and 8 carries the kind of the event it delivers,
// not of the last one posted.
TEST(Kind8, EachResultCarriesItsOwnEventKind) {
  PtyPeer peer;
  start(1, 8);
  settle();
  send_to_line(peer, sync_frame(0xE, {0x02, 0x05}) + sync_frame(0xE, {0x02, 0xFA}) +
                         sync_frame(0xE, {0x01, 0x07}));
  EXPECT_EQ(poll_key().result, 0x0205);
  EXPECT_EQ(poll_key().result, 0xF205);
  EXPECT_EQ(poll_key().result, 0x0107);
}

TEST(Kind2, FrameOfTwoCodesGivesBoth) {
  PtyPeer peer;
  start(1, 2);
  settle();
  send_to_line(peer, sync_frame(0xE, {21, 22}));
  EXPECT_EQ(poll_key().result, 23);
  EXPECT_EQ(poll_key().result, 35);
  EXPECT_EQ(poll_key().result, 254);
}

// One status frame gives one event: the code that its head posted (kinds 3,
// 4: set_sleep_mode) or stored (kind 8: the mode report).
struct StatusCase {
  const char *name;
  int model, stb;
  Bytes frame;
  int result;
  const char *err;
};

class OneEventPerStatusFrame : public testing::TestWithParam<StatusCase> {};

TEST_P(OneEventPerStatusFrame, NotTwo) {
  const StatusCase &c = GetParam();
  PtyPeer peer;
  start(c.model, c.stb);
  settle();
  const Polled p = poll_after(peer, c.frame);
  EXPECT_EQ(p.result, c.result);
  EXPECT_EQ(p.err, c.err);
  EXPECT_EQ(queued_key_events(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Receive, OneEventPerStatusFrame,
    testing::Values(
        // Front model 2: the parser looks at 4 bytes, so the report stands alone.
        StatusCase{"Kind3Sleep",
                   2,
                   3,
                   {0x13, 0x04, 0xAA, 0xC1},
                   48,
                   "F_set_sleep_mode:1629 Go sleeping...zzzZZZ\n"},
        StatusCase{"Kind4Wake", 2, 4, {0x13, 0x04, 0xBB, 0xD2}, 254, ""},
        StatusCase{"Kind8Sleep", 1, 8, sync_frame(0xA, {0xA4}), 0x0138, ""},
        StatusCase{"Kind8Normal", 1, 8, sync_frame(0xA, {0xA3}), 0x0139, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// A power report whose first look found it incomplete still gives one event.
TEST(Kind3, SplitPowerReportGivesOneEvent) {
  PtyPeer peer;
  start(1, 3);
  settle();
  StdCapture quiet;
  send_to_line(peer, {0x13, 0x04, 0xAA});
  EXPECT_EQ(MainGetKey(), 254);
  EXPECT_EQ(gKbdLen, 3);
  send_to_line(peer, {0xC1, 0x12});  // and the first byte of something else
  EXPECT_EQ(keys_polled(3), std::vector<int>({48}));
}

TEST(Kind3, SleepTransitionIsDeliveredByTheNextCall) {
  PtyPeer peer;
  start(1, 3);
  {
    StdCapture quiet;
    set_sleep_mode(1);
  }
  EXPECT_EQ(poll_key().result, 48);
  {
    StdCapture quiet;
    set_sleep_mode(0);
  }
  EXPECT_EQ(poll_key().result, 49);
  EXPECT_EQ(poll_key().result, 254);
}

// ---- No byte thrown away while it can still make a frame ----

struct AfterReplyCase {
  const char *name;
  Bytes read;
  std::vector<int> results;
  const char *out, *err;
};

class AfterReply : public testing::TestWithParam<AfterReplyCase> {};

TEST_P(AfterReply, BytesBehindTheReplyAreDispatchedAgain) {
  const AfterReplyCase &c = GetParam();
  FakeCommands fake;
  PtyPeer peer;
  start(1, 7);
  send_to_line(peer, c.read);
  StdCapture cap;
  EXPECT_EQ(keys_polled(4), c.results);
  cap.stop();
  EXPECT_EQ(cap.out(), c.out);
  EXPECT_EQ(cap.err(), c.err);
}

const Bytes kKey = plain7(kRemotePress, 0x10);

INSTANTIATE_TEST_SUITE_P(
    Receive, AfterReply,
    testing::Values(
        AfterReplyCase{"Acknowledgement", Bytes{0x10, 0x04, 0xFA, 0x0E} + kKey, {0x0110}, "", ""},
        AfterReplyCase{"RejectedCommand",
                       Bytes{0x10, 0x04, 0xFB, 0x0F} + kKey,
                       {0x0110},
                       "",
                       "Command Fail\n"},
        AfterReplyCase{"TwoAcknowledgements",
                       Bytes{0x10, 0x04, 0xA3, 0xB7, 0x10, 0x04, 0xFA, 0x0E} + kKey,
                       {0x0110},
                       "P_STATUS = 0xa3\n",
                       ""},
        AfterReplyCase{"ModeReport",
                       Bytes{0x12, 0x04, 0xA4, 0xBA} + kKey,
                       {0x0138, 0x0110},
                       "Sleep Mode\n",
                       ""},
        AfterReplyCase{"Identity",
                       Bytes{0x13, 0x05, 0x21, 0x07, 0x40} + kKey,
                       {0x0110},
                       "PCB Version : 0x21\nMicom Version : 0x7\n",
                       ""},
        AfterReplyCase{
            "DeviceReport", Bytes{0x14, 0x04, 0x01, 0x19} + kKey, {0x0110}, "HDD Detected\n", ""},
        // A reply head whose length byte does not fit it is noise, skipped a
        // byte at a time as anywhere in the stream.
        AfterReplyCase{"ShortLengthByteIsNoise",
                       Bytes{0x10, 0x02, 0xFA, 0x0E} + kKey,
                       {0x0110},
                       "",
                       "??? unknown header(0x10) type. skip one byte\n"
                       "??? unknown header(0x02) type. skip one byte\n"
                       "??? unknown header(0xfa) type. skip one byte\n"
                       "??? unknown header(0x0e) type. skip one byte\n"},
        AfterReplyCase{"LongLengthByteIsNoise",
                       Bytes{0x10, 0x0A, 0xFA, 0x0E} + kKey,
                       {0x0110},
                       "",
                       "??? unknown header(0x10) type. skip one byte\n"
                       "??? unknown header(0x0a) type. skip one byte\n"
                       "??? unknown header(0xfa) type. skip one byte\n"
                       "??? unknown header(0x0e) type. skip one byte\n"},
        AfterReplyCase{"UnknownByteBehindAReplyIsSkipped",
                       Bytes{0x10, 0x04, 0xFA, 0x0E, 0x55} + kKey,
                       {0x0110},
                       "",
                       "??? unknown header(0x55) type. skip one byte\n"},
        AfterReplyCase{
            "UnknownFirstByteDropsTheRead", Bytes{0x55} + kKey, {}, "", "Wrong Header.0x55\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// A UART read can end anywhere inside a frame.
struct SplitCase {
  const char *name;
  int model, stb;
  Bytes frame;
  int result;
};

class SplitAnywhere : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitAnywhere, CompletedByTheNextRead) {
  const SplitCase &c = GetParam();
  PtyPeer peer;
  start(c.model, c.stb);
  settle();
  for (size_t cut = 1; cut < c.frame.size(); ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut));
    const Polled first = poll_after(peer, Bytes(c.frame.begin(), c.frame.begin() + cut));
    EXPECT_EQ(first.result & 0xFF, kNoKeyResult);
    EXPECT_EQ(gKbdLen, static_cast<int>(cut));  // the first part was read, and is held
    const Polled second = poll_after(peer, Bytes(c.frame.begin() + cut, c.frame.end()));
    EXPECT_EQ(second.result, c.result);
    EXPECT_EQ(first.out + first.err + second.out + second.err, "");
    EXPECT_EQ(gKbdLen, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Receive, SplitAnywhere,
    testing::Values(SplitCase{"Kind7", 1, 7, plain7(kRemotePress, 10), 0x010A},
                    SplitCase{"Kind1", 1, 1, sync_frame(0xE, {21}), 23},
                    SplitCase{"Kind3", 1, 3, {0x12, 0x06, 0x01, 0x05, 0x00, 0x00}, 5},
                    SplitCase{"Kind8", 1, 8, sync_frame(0xE, {0x01, 0x05}), 0x0105}),
    [](const auto &info) { return std::string(info.param.name); });

// Bytes already waiting make room first: the parser takes what it can, and
// the read is appended as it fits.
class WaitingBytes : public testing::TestWithParam<int> {};

TEST_P(WaitingBytes, NeverDropAReadThatHoldsAFrame) {
  PtyPeer peer;
  start(1, 7);
  // Bytes that start no frame: the parser drops them one by one.
  for (int i = 0; i < GetParam(); ++i) gKbdBuf[i] = 0x55;
  gKbdLen = GetParam();
  const Polled p = poll_after(peer, plain7(kRemotePress, 10));
  EXPECT_EQ(p.result, 0x010A);
  std::string expected;
  for (int i = 0; i < GetParam(); ++i) expected += "??? unknown header(0x55) type. skip one byte\n";
  EXPECT_EQ(p.err, expected);
  EXPECT_EQ(gKbdLen, 0);
}

std::string waiting_name(const testing::TestParamInfo<int> &info) {
  return std::to_string(info.param) + "Bytes";
}

INSTANTIATE_TEST_SUITE_P(Receive, WaitingBytes, testing::Values(3, 26, 27, 28, 31, 32),
                         waiting_name);

}  // namespace
