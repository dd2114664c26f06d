// The reset of the library's process state: after a session that touched
// everything, the state is that of a fresh process, the device is closed and
// its line has its own settings back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "capture.h"
#include "front/reset.h"
#include "ir_fifo.h"
#include "keys/infrared.h"
#include "keys/keys.h"
#include "link/link.h"
#include "power/power.h"
#include "pty_peer.h"

namespace {

constexpr int kFatalSignals[] = {SIGBUS,  SIGFPE,  SIGHUP, SIGILL,  SIGINT,  SIGABRT, SIGPIPE,
                                 SIGQUIT, SIGSEGV, SIGSYS, SIGTERM, SIGTRAP, SIGUSR1, SIGUSR2};

sighandler_t handler_of(int sig) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return now.sa_handler;
}

void callers_runner(const char *) {}

bool all_zero(const void *p, size_t n) {
  const auto *b = static_cast<const unsigned char *>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i] != 0) return false;
  return true;
}

// Every variable a caller could have changed, set away from its fresh value.
void dirty_every_variable() {
  finfo.min_frame = 9;
  gKbdBuf[3] = 0x11;
  gKbdLen = 7;
  for (uint32_t &k : keys) k = 77;
  post_remote_press(10);
  post_front_release();
  bSetFrontKey = 1;
  backup_key = 5;
  end_flag = 1;
  eeprom_ready = 1;
  eeprom_data[2] = 0x33;
  current_key = 3;
  past_key = 4;
  tmp_key = 5;
  bPressKey = 1;
  gIrTimeDiff = 600;
  ir_key_time = {12, 34};
  led_timer_packet[2] = 0x07;
  is_sleeping = 1;
  frontpanel_run_scripts_with(callers_runner);
  flags = O_NONBLOCK;
  maxSock = 42;
  FD_SET(1, &rset);
}

void expect_fresh() {
  EXPECT_EQ(front_fd, -1);
  EXPECT_EQ(finfo.model, 0);
  EXPECT_EQ(finfo.stb, 0);
  EXPECT_EQ(finfo.skip_init, 0);
  EXPECT_EQ(finfo.min_frame, 0);
  EXPECT_EQ(finfo.path, nullptr);
  EXPECT_EQ(open_path, nullptr);
  EXPECT_EQ(maxSock, 0);
  EXPECT_TRUE(all_zero(&fdset, sizeof fdset));
  EXPECT_TRUE(all_zero(&rset, sizeof rset));
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(gKbdLen, 0);
  EXPECT_TRUE(all_zero(gKbdBuf, sizeof gKbdBuf));
  EXPECT_TRUE(all_zero(keys, sizeof keys));
  EXPECT_EQ(queued_key_events(), 0);
  EXPECT_EQ(key_posts(), 0u);
  EXPECT_EQ(pending_key, 0);
  EXPECT_EQ(key_ready, 0);
  EXPECT_EQ(key_event, 0);
  EXPECT_EQ(bSetFrontKey, 0);
  EXPECT_EQ(backup_key, 0);
  EXPECT_EQ(end_flag, 0);
  EXPECT_EQ(eeprom_ready, 0);
  EXPECT_TRUE(all_zero(eeprom_data, sizeof eeprom_data));
  EXPECT_EQ(current_key, kNoKey);
  EXPECT_EQ(past_key, kNoKey);
  EXPECT_EQ(tmp_key, kNoKey);
  EXPECT_EQ(bPressKey, 0);
  EXPECT_EQ(gIrTimeDiff, 0);
  EXPECT_EQ(ir_key_time.tv_sec, 0);
  EXPECT_EQ(ir_key_time.tv_usec, 0);
  EXPECT_TRUE(all_zero(led_timer_packet, sizeof led_timer_packet));
  EXPECT_EQ(is_sleeping, 0);
  EXPECT_EQ(script_runner, nullptr);
  // The default action, or whatever the program had before (a sanitizer's).
  for (int sig : kFatalSignals) EXPECT_NE(handler_of(sig), on_signal) << sig;
}

TEST(Reset, AfterASerialSessionTheStateIsAFreshProcesss) {
  PtyPeer peer;
  {
    StdCapture quiet;
    init_front(1, 7, 1);
  }
  ASSERT_GE(front_fd, 0);
  dirty_every_variable();
  reset_front_state();
  expect_fresh();
}

TEST(Reset, AfterTheInfraredDriverTheStateIsAFreshProcesss) {
  IrFifo fifo;
  init_front(1, 5, 0);
  ASSERT_GE(front_fd, 0);
  ASSERT_EQ(handler_of(SIGTERM), on_signal);
  dirty_every_variable();
  reset_front_state();
  expect_fresh();
  EXPECT_EQ(handler_of(SIGTERM), SIG_DFL);
  EXPECT_EQ(handler_of(SIGUSR2), SIG_DFL);
}

TEST(Reset, ClosesTheDeviceAndGivesTheLineItsOwnSettingsBack) {
  PtyPeer peer;
  // A line as a terminal leaves it, which the raw settings visibly change.
  termios cooked = peer.slave_termios();
  cooked.c_lflag |= ICANON | ECHO | ISIG;
  cooked.c_oflag |= OPOST;
  peer.set_slave_termios(cooked);
  const termios own = peer.slave_termios();
  {
    StdCapture quiet;
    init_front(1, 8, 1);
  }
  const int device = front_fd;
  ASSERT_GE(device, 0);
  ASSERT_NE(peer.slave_termios().c_lflag, own.c_lflag);
  reset_front_state();
  EXPECT_EQ(fcntl(device, F_GETFD), -1);
  const termios back = peer.slave_termios();
  EXPECT_EQ(back.c_iflag, own.c_iflag);
  EXPECT_EQ(back.c_oflag, own.c_oflag);
  EXPECT_EQ(back.c_cflag, own.c_cflag);
  EXPECT_EQ(back.c_lflag, own.c_lflag);
}

// Only the library's own handlers are taken back: a program's are its own.
void programs_handler(int) {}

TEST(Reset, LeavesTheProgramsOwnSignalHandlers) {
  signal(SIGUSR1, programs_handler);
  signal(SIGPIPE, SIG_IGN);
  reset_front_state();
  EXPECT_EQ(handler_of(SIGUSR1), programs_handler);
  EXPECT_EQ(handler_of(SIGPIPE), SIG_IGN);
  signal(SIGUSR1, SIG_DFL);
  signal(SIGPIPE, SIG_DFL);
}

TEST(Reset, TwiceInARowIsHarmless) {
  reset_front_state();
  reset_front_state();
  expect_fresh();
}

// A session after the reset behaves as the first one of a process: the
// infrared filter has no key held, so the first press comes through.
TEST(Reset, ASessionAfterTheResetStartsLikeTheFirst) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    IrFifo fifo;
    init_front(1, 5, 0);
    fifo.send_record(33);  // the "1" key, code 1
    int key = kNoKey;
    for (int tries = 0; tries < 50 && key == kNoKey; ++tries) key = MainGetKey();
    EXPECT_EQ(key, 1);
    reset_front_state();
  }
}

}  // namespace
