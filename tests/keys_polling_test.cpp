// MainGetKey over the serial line (a pty playing the controller) and over
// the infrared driver (a FIFO), and is_exit_key.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "capture.h"
#include "marker_dir.h"
#include "ir_fifo.h"
#include "keys/infrared.h"
#include "keys/keys.h"
#include "link/link.h"
#include "pty_peer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

void settle() { std::this_thread::sleep_for(30ms); }

struct Polled {
  int result;
  std::string out, err;
};

Polled poll_key() {
  StdCapture cap;
  const int result = MainGetKey();
  return {result, cap.out(), cap.err()};
}

// Sends bytes as one read's worth and takes the one call that reads them.
Polled poll_after(PtyPeer &peer, const std::string &bytes) {
  peer.send(unhex(bytes));
  settle();
  return poll_key();
}

void start(int model, int stb, int skip) {
  StdCapture quiet;
  init_front(model, stb, skip);
}

// ---- Serial path ----

struct SerialStep {
  const char *send;
  int result;
  std::string out, err;
};

// One session on kind 7: every call's result carries the last event kind.
TEST(SerialKind7, ResultsCarryTheEventKind) {
  PtyPeer peer;
  start(1, 7, -1);
  const SerialStep steps[] = {
      {"11 05 01 0A 21", 0x010A, "", ""},
      {"11 05 11 0A 31", 0xF10A, "", ""},
      {"12 04 A4 BA", 0x0138, "Sleep Mode\n", ""},
      {"12 04 A3 B9", 0x0139, "Normal Mode\n", ""},
      {"12 04 CC E2", 0x01FE, "", ""},
      {"AA DF E1 15 2B", 0x01FE, "", "Wrong Header.0xaa\n"},
      {"10 04 FA 0E", 0x01FE, "", ""},
      {"10 04 A3 B7", 0x01FE, "P_STATUS = 0xa3\n", ""},
      {"10 04 FB 0F", 0x01FE, "", "Command Fail\n"},
      {"10 04 FC 10", 0x01FE, "", "Checksum Error\n"},
      {"10 04 77 8B", 0x01FE, "", "Wrong ACK(0x10)\n"},
      {"11 05 02 0A 22", 0x020A, "", ""},
      {"11 05 12 0A 32", 0xF20A, "", ""},
  };
  for (const SerialStep &s : steps) {
    SCOPED_TRACE(s.send);
    const Polled p = poll_after(peer, s.send);
    EXPECT_EQ(p.result, s.result);
    EXPECT_EQ(p.out, s.out);
    EXPECT_EQ(p.err, s.err);
  }
  // Polling writes nothing but the power-off that the controller asked for.
  EXPECT_EQ(hex(peer.received()), "10 04 40 54");
}

TEST(SerialKind7, NothingSentIsNoKeyWithoutALine) {
  PtyPeer peer;
  start(1, 7, -1);
  const auto before = Clock::now();
  const Polled p = poll_key();
  EXPECT_GE(Clock::now() - before, 20ms);
  EXPECT_EQ(p.result, 0x00FE);
  EXPECT_EQ(p.out + p.err, "");
}

TEST(SerialKind7, IdentityReplyWritesMarker) {
  MarkerDir markers;
  PtyPeer peer;
  start(1, 7, -1);
  const Polled p = poll_after(peer, "13 05 21 07 40");
  EXPECT_EQ(p.result, 0x00FE);
  EXPECT_EQ(p.out, "PCB Version : 0x21\nMicom Version : 0x7\n");
  EXPECT_EQ(markers.files(), ".front_old\n");
}

TEST(SerialKind7, DeviceReportWritesMarkers) {
  MarkerDir markers;
  PtyPeer peer;
  start(1, 7, -1);
  const Polled p = poll_after(peer, "14 04 05 1D");
  EXPECT_EQ(p.result, 0x00FE);
  EXPECT_EQ(p.out, "HDD Detected\nSCART Detected\n");
  EXPECT_EQ(markers.files(), "HAVE_HDD\nHAVE_SCART\n");
}

TEST(SerialKind3, ResultIsTheKeyCodeAlone) {
  PtyPeer peer;
  start(1, 3, 0);
  settle();
  struct {
    const char *send;
    int result;
    const char *out;
  } const steps[] = {
      {"12 04 A4 BA", 56, "Sleep Mode\n"},
      {"12 05 01 05 1D", 5, ""},  // a kind-3 key frame
      {"12 04 A3 B9", 57, "Normal Mode\n"},
  };
  for (const auto &s : steps) {
    SCOPED_TRACE(s.send);
    const Polled p = poll_after(peer, s.send);
    EXPECT_EQ(p.result, s.result);
    EXPECT_EQ(p.out, s.out);
    EXPECT_EQ(p.err, "");
  }
}

TEST(SerialKind8, SynchronisedFramesAreKeyData) {
  PtyPeer peer;
  start(1, 8, 1);
  const Polled p = poll_after(peer, "AA DF E2 01 05 39");
  EXPECT_EQ(p.result, 0x0105);
  EXPECT_EQ(p.err, "");
  EXPECT_EQ(gKbdLen, 0);
}

// A far end that hung up leaves a line that is always readable and reads as
// end of data; the call still takes its 20 ms so the caller's loop does not spin.
TEST(SerialKind7, HangUpKeepsThePace) {
  PtyPeer peer;
  start(1, 7, -1);
  peer.hang_up();
  for (int i = 0; i < 3; ++i) {
    const auto before = Clock::now();
    const Polled p = poll_key();
    EXPECT_GE(Clock::now() - before, 20ms);
    EXPECT_EQ(p.result, 0x00FE);
    EXPECT_EQ(p.out, "F_MainGetKey:2799 no data\n");
    EXPECT_EQ(p.err, "");
  }
}

// ---- Infrared path ----

constexpr uint8_t kChUpRaw = 64;  // repeats while held; key code 26
constexpr uint8_t kOneRaw = 33;   // does not repeat; key code 1
constexpr uint8_t kReleased = 0xFF;

class Infrared : public testing::Test {
 protected:
  void SetUp() override { start(1, 5, 0); }
  // A record is read by the next call.
  int after_record(uint8_t raw, uint16_t magic = 0x5FCE) {
    ir.send_record(raw, magic);
    return MainGetKey();
  }
  IrFifo ir;
};

// The hold is the library's own: the press's time stamp is moved back, so
// the key has been held 600 ms by the library's clock, however the test was
// scheduled, and comes back on every call.
TEST_F(Infrared, RepeatingKeyHeldPastHalfASecondComesBackOnEveryCall) {
  ASSERT_EQ(after_record(kChUpRaw), 26);
  ir_key_time.tv_sec -= 1;
  ir_key_time.tv_usec += 400000;
  if (ir_key_time.tv_usec >= 1000000) {
    ir_key_time.tv_sec += 1;
    ir_key_time.tv_usec -= 1000000;
  }
  for (int call = 0; call < 3; ++call) {
    EXPECT_EQ(MainGetKey(), 26);
    EXPECT_GE(gIrTimeDiff, 600);
  }
  EXPECT_EQ(after_record(kReleased), 254);
  EXPECT_EQ(MainGetKey(), 254);
}

// The first call after the press must come within the repeat delay to show
// the suppression: the case races the library's 500 ms. A loaded machine can
// stall the test past it, and such a press is let go and made again.
TEST_F(Infrared, RepeatingKeySuppressedUntilHeldPastHalfASecondWhenScheduledInTime) {
  int suppressed = 0;
  for (int press = 0; press < 5 && suppressed == 0; ++press) {
    if (press > 0) {
      ASSERT_EQ(after_record(kReleased), 254);
    }
    const auto pressed = Clock::now();
    ASSERT_EQ(after_record(kChUpRaw), 26);
    int repeated = 0;
    while (repeated < 5) {
      ASSERT_LT(Clock::now() - pressed, 10s);  // the filter never lets it through
      const int key = MainGetKey();
      if (gIrTimeDiff > 500) {
        ASSERT_EQ(key, 26) << "held " << gIrTimeDiff << " ms";
        ASSERT_GE(Clock::now() - pressed, 500ms);
        ++repeated;
      } else if (gIrTimeDiff < 500 && gIrTimeDiff != 11) {
        ASSERT_EQ(key, 254) << "held " << gIrTimeDiff << " ms";
        ASSERT_EQ(repeated, 0);
        ++suppressed;
      }
    }
  }
  EXPECT_GT(suppressed, 0);
  EXPECT_EQ(after_record(kReleased), 254);
  EXPECT_EQ(bPressKey, 0);
  EXPECT_EQ(MainGetKey(), 254);
}

TEST_F(Infrared, NewRepeatingKeyReturnedAtOnce) {
  ASSERT_EQ(after_record(kChUpRaw), 26);
  EXPECT_EQ(after_record(kChUpRaw + 1), 27);  // CH_DN: differs from the last result
}

TEST_F(Infrared, OtherKeyOncePerRecord) {
  EXPECT_EQ(after_record(kOneRaw), 1);
  EXPECT_EQ(MainGetKey(), 254);
  EXPECT_EQ(MainGetKey(), 254);
  EXPECT_EQ(after_record(kOneRaw), 1);
  EXPECT_EQ(bPressKey, 1);
  EXPECT_EQ(after_record(kReleased), 254);
  EXPECT_EQ(MainGetKey(), 254);
  EXPECT_EQ(after_record(kOneRaw), 1);
  EXPECT_EQ(tmp_key, kOneRaw);
  EXPECT_EQ(past_key, 1);
}

TEST_F(Infrared, WrongMagicOnlyMovesTheHold) {
  EXPECT_EQ(after_record(kOneRaw, 0x1234), 254);
  EXPECT_EQ(current_key, 254);
  EXPECT_EQ(tmp_key, 254);
  EXPECT_EQ(bPressKey, 1);
  EXPECT_EQ(after_record(kOneRaw), 1);
  EXPECT_EQ(after_record(kReleased, 0x1234), 254);
  EXPECT_EQ(bPressKey, 0);
  EXPECT_EQ(tmp_key, kOneRaw);
}

TEST_F(Infrared, QuietWithNothingSent) {
  StdCapture cap;
  EXPECT_EQ(MainGetKey(), 254);
  EXPECT_EQ(cap.out() + cap.err(), "");
}

TEST(InfraredDump, NonBlockingOpenPrintsRecords) {
  IrFifo ir;
  flags = O_NONBLOCK;
  start(1, 5, 0);
  Polled p = poll_key();
  EXPECT_EQ(p.result, 254);
  EXPECT_EQ(p.out, "Ir Driver: nothing\n");
  ir.send_record(kOneRaw);
  p = poll_key();
  EXPECT_EQ(p.result, 254);  // nothing is decoded in dump mode
  EXPECT_EQ(p.out, "Ir Driver : 0x00215fce\n");
  EXPECT_EQ(tmp_key, 254);
  EXPECT_EQ(bPressKey, 0);
  flags = 0;
}

// A driver that reports readable and then has nothing: the record area
// shows as it was zeroed before the read.
TEST(InfraredEmptyRead, PrintsTheZeroedRecord) {
  char path[] = "/tmp/front_ir_empty_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  setenv("FRONT_IR_DEVICE", path, 1);
  start(1, 5, 0);
  const Polled p = poll_key();
  unlink(path);
  EXPECT_EQ(p.result, 254);
  EXPECT_EQ(p.out, "IR Key(00000000): nothing\n");
}

// ---- is_exit_key ----

struct ExitCase {
  int stb;
  int key;
  int exit;
};

class ExitKey : public testing::TestWithParam<ExitCase> {};

TEST_P(ExitKey, ByBoardKind) {
  finfo.stb = static_cast<uint8_t>(GetParam().stb);
  EXPECT_EQ(is_exit_key(GetParam().key), GetParam().exit);
}

INSTANTIATE_TEST_SUITE_P(Polling, ExitKey,
                         testing::Values(ExitCase{1, 21, 1}, ExitCase{1, 18, 0}, ExitCase{1, 36, 0},
                                         ExitCase{1, 0x115, 1}, ExitCase{2, 21, 0},
                                         ExitCase{2, 18, 1}, ExitCase{2, 36, 1},
                                         ExitCase{7, 0x112, 1}, ExitCase{7, 0x124, 1},
                                         ExitCase{8, 0xF112, 1}, ExitCase{5, 88, 0},
                                         ExitCase{0, 18, 1}),
                         [](const auto &info) {
  return "Stb" + std::to_string(info.param.stb) + "Key" + std::to_string(info.param.key);
});

}  // namespace
