// Board selection and the device channel: which device each board opens, the
// line settings it gets and gives back, and the infrared driver's signals.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "case_name.h"
#include "capture.h"
#include "ir_fifo.h"
#include "link_helpers.h"
#include "pty_peer.h"

using link_test::same_file;

namespace {
termios applied;  // the settings the library last asked for on its line
bool was_applied = false;
}  // namespace

// A pty forces CS8 and CREAD and drops PARENB whatever it is asked, so the
// settings are also caught on their way to the line.
extern "C" int tcsetattr(int fd, int action, const termios *t) noexcept {
  using Real = int (*)(int, int, const termios *);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tcsetattr"));
  if (fd == front_fd) {
    applied = *t;
    was_applied = true;
  }
  return real(fd, action, t);
}

namespace {

enum class Device { Serial, Infrared };

struct BoardCase {
  int model;
  int stb;
  int skip;
  Device device;
  int min_frame;
};

const BoardCase kBoards[] = {
    {1, 1, 0, Device::Serial, 5}, {1, 2, 0, Device::Serial, 5},   {1, 3, 0, Device::Serial, 5},
    {1, 4, 0, Device::Serial, 5}, {1, 5, 0, Device::Infrared, 5}, {1, 6, 0, Device::Infrared, 5},
    {1, 7, 1, Device::Serial, 4}, {1, 8, 1, Device::Serial, 5},   {2, 5, 0, Device::Serial, 4},
    {2, 6, 0, Device::Serial, 4}, {2, 7, 1, Device::Serial, 4},   {2, 3, 0, Device::Serial, 4},
};

void PrintTo(const BoardCase &c, std::ostream *os) {
  *os << "model " << c.model << " kind " << c.stb;
}

class BoardSelection : public testing::TestWithParam<BoardCase> {};

// The override names the device opened; finfo.path keeps the box's own name.
TEST_P(BoardSelection, OpensTheOverriddenDeviceUnderTheStandardName) {
  const BoardCase &c = GetParam();
  PtyPeer peer;
  IrFifo fifo;
  maxSock = 99;

  StdCapture cap;
  EXPECT_EQ(init_front(c.model, c.stb, c.skip), 1);
  cap.stop();

  EXPECT_EQ(finfo.model, c.model);
  EXPECT_EQ(finfo.stb, c.stb);
  EXPECT_EQ(finfo.skip_init, c.skip);
  EXPECT_EQ(finfo.min_frame, c.min_frame);
  ASSERT_GE(front_fd, 0);
  EXPECT_EQ(maxSock, front_fd);
  if (c.device == Device::Serial) {
    EXPECT_EQ(finfo.path, serial_device_path);
    EXPECT_STREQ(finfo.path, "/dev/ttyS1");
    EXPECT_TRUE(same_file(front_fd, peer.slave_path()));
  } else {
    EXPECT_EQ(finfo.path, ir_device_path);
    EXPECT_STREQ(finfo.path, "/dev/ir");
    EXPECT_TRUE(same_file(front_fd, fifo.path()));
    EXPECT_EQ(fcntl(front_fd, F_GETFL) & O_ACCMODE, O_RDONLY);
    EXPECT_EQ(cap.out(), "");
    EXPECT_EQ(cap.err(), "");
  }
}

std::string board_name(const testing::TestParamInfo<BoardCase> &info) {
  return "Model" + std::to_string(info.param.model) + "Kind" + std::to_string(info.param.stb);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BoardSelection, testing::ValuesIn(kBoards), board_name);

// Line settings. Each kind starts from a port preset whose every field the
// kind either keeps or must overwrite, tried with opposite presets: odd
// parity that the kinds without parity must clear, and none that the kinds
// with it must set. (The pty always reads back CREAD, so only the settings
// asked for show whether the library kept it.)
struct Preset {
  bool two_stop_bits;
  bool local;
  bool hang_up_on_close;
  bool odd_parity;
};

const Preset kPresets[] = {
    {true, false, true, true}, {false, true, false, true}, {false, false, true, false}};

void PrintTo(const Preset &p, std::ostream *os) {
  *os << (p.two_stop_bits ? "two_stop_bits" : "one_stop_bit") << (p.local ? "_local" : "_modem")
      << (p.hang_up_on_close ? "_hupcl" : "_no_hupcl") << (p.odd_parity ? "_odd" : "_no_parity");
}

termios preset_line(PtyPeer &peer, const Preset &p) {
  termios t = peer.slave_termios();
  cfmakeraw(&t);
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  t.c_cflag &= ~(CSTOPB | CLOCAL | HUPCL | PARENB | PARODD);
  if (p.two_stop_bits) t.c_cflag |= CSTOPB;
  if (p.local) t.c_cflag |= CLOCAL;
  if (p.hang_up_on_close) t.c_cflag |= HUPCL;
  if (p.odd_parity) t.c_cflag |= PARENB | PARODD;
  t.c_lflag |= ECHO | ICANON | ISIG | IEXTEN;
  t.c_iflag |= ICRNL;
  t.c_oflag |= OPOST;
  t.c_cc[VMIN] = 5;
  t.c_cc[VTIME] = 3;
  peer.set_slave_termios(t);
  // What the library reads back: the pty has put CREAD back in by now.
  return peer.slave_termios();
}

constexpr tcflag_t kLocalCleared = ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN | ECHOPRT;

// `port` is the preset as asked of the pty, `t` the line as the pty keeps it.
void expect_raw(const termios &t, speed_t speed, bool parity, const termios &port) {
  ASSERT_TRUE(was_applied);
  EXPECT_EQ(cfgetispeed(&t), speed);
  EXPECT_EQ(cfgetospeed(&t), speed);
  EXPECT_EQ(applied.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ((applied.c_cflag & PARENB) != 0, parity);
  EXPECT_EQ((applied.c_cflag & PARODD) != 0, parity);
  EXPECT_EQ((t.c_cflag & PARODD) != 0, parity);
  EXPECT_EQ(applied.c_cflag & (CSTOPB | CREAD | CLOCAL | HUPCL),
            port.c_cflag & (CSTOPB | CREAD | CLOCAL | HUPCL));
  EXPECT_EQ(t.c_cflag & (CSTOPB | CLOCAL | HUPCL), port.c_cflag & (CSTOPB | CLOCAL | HUPCL));
  EXPECT_EQ(t.c_lflag & kLocalCleared, 0u);
  EXPECT_EQ(t.c_iflag & ICRNL, 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_cc[VMIN], 0);
  EXPECT_EQ(t.c_cc[VTIME], 0);
}

class LineSettings : public testing::TestWithParam<Preset> {
 protected:
  // Opens kind stb on a preset line and returns the port's and the new settings.
  std::pair<termios, termios> open_kind(int model, int stb, std::string *out = nullptr) {
    const termios port = preset_line(peer_, GetParam());
    StdCapture cap;
    init_front(model, stb, 1);
    cap.stop();
    if (out != nullptr) *out = cap.out();
    EXPECT_GE(front_fd, 0);
    return {port, peer_.slave_termios()};
  }
  PtyPeer peer_;
};

TEST_P(LineSettings, Kinds3And4And7Are9600OddParityKeepingStopBitsAndModemFlags) {
  for (int stb : {3, 4, 7}) {
    SCOPED_TRACE(stb);
    auto [port, line] = open_kind(1, stb);
    expect_raw(line, B9600, true, port);
    frontdev_close();
  }
}

TEST_P(LineSettings, Kind8Is19200WithoutParityKeepingStopBitsAndModemFlags) {
  auto [port, line] = open_kind(1, 8);
  expect_raw(line, B19200, false, port);
}

TEST_P(LineSettings, Kinds1And2ReplaceEveryField) {
  for (int stb : {1, 2}) {
    SCOPED_TRACE(stb);
    auto [port, line] = open_kind(1, stb);
    ASSERT_TRUE(was_applied);
    EXPECT_EQ(applied.c_cflag, static_cast<tcflag_t>(B19200 | CS8 | CSTOPB | CREAD | CLOCAL));
    EXPECT_EQ(applied.c_iflag, static_cast<tcflag_t>(IGNPAR));
    EXPECT_EQ(line.c_iflag, static_cast<tcflag_t>(IGNPAR));
    EXPECT_EQ(line.c_oflag, 0u);
    EXPECT_EQ(line.c_lflag, 0u);
    EXPECT_EQ(line.c_line, 0);
    EXPECT_EQ(line.c_cflag, static_cast<tcflag_t>(B19200 | CS8 | CSTOPB | CREAD | CLOCAL));
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B19200));
    EXPECT_EQ(line.c_cc[VMIN], 1);
    EXPECT_EQ(line.c_cc[VTIME], 0);
    frontdev_close();
  }
}

TEST_P(LineSettings, OtherKindsKeepThePortsOwnSettings) {
  for (int stb : {5, 6}) {
    SCOPED_TRACE(stb);
    std::string out;
    auto [port, line] = open_kind(2, stb, &out);
    EXPECT_EQ(out, "finfo.stb not vaild\n");
    EXPECT_EQ(line.c_cflag, port.c_cflag);
    EXPECT_EQ(line.c_iflag, port.c_iflag);
    EXPECT_EQ(line.c_oflag, port.c_oflag);
    EXPECT_EQ(line.c_lflag, port.c_lflag);
    EXPECT_EQ(line.c_cc[VMIN], port.c_cc[VMIN]);
    EXPECT_EQ(line.c_cc[VTIME], port.c_cc[VTIME]);
    frontdev_close();
  }
}

TEST_P(LineSettings, CloseGivesTheLineBackAsItWasAndTwiceIsHarmless) {
  for (int stb : {1, 3, 7, 8}) {
    SCOPED_TRACE(stb);
    auto [port, line] = open_kind(1, stb);
    ASSERT_NE(line.c_cflag, port.c_cflag);
    StdCapture cap;
    frontdev_close();
    EXPECT_EQ(front_fd, -1);
    frontdev_close();
    EXPECT_EQ(front_fd, -1);
    EXPECT_EQ(cap.out(), "");
    EXPECT_EQ(cap.err(), "");
    const termios back = peer_.slave_termios();
    EXPECT_EQ(back.c_cflag, port.c_cflag);
    EXPECT_EQ(back.c_iflag, port.c_iflag);
    EXPECT_EQ(back.c_oflag, port.c_oflag);
    EXPECT_EQ(back.c_lflag, port.c_lflag);
    EXPECT_EQ(back.c_cc[VMIN], port.c_cc[VMIN]);
    EXPECT_EQ(back.c_cc[VTIME], port.c_cc[VTIME]);
  }
}

std::string preset_name(const testing::TestParamInfo<Preset> &info) {
  const Preset &p = info.param;
  return std::string(p.two_stop_bits ? "TwoStopBits" : "OneStopBit") +
         (p.local ? "Local" : "Modem") + (p.hang_up_on_close ? "HangUp" : "NoHangUp") +
         (p.odd_parity ? "Odd" : "Even");
}

INSTANTIATE_TEST_SUITE_P(Presets, LineSettings, testing::ValuesIn(kPresets), preset_name);

TEST(Channel, OpeningEmptiesTheReceiveBuffer) {
  PtyPeer peer;
  gKbdLen = 7;
  gKbdBuf[0] = 0x11;
  gKbdBuf[31] = 0x22;
  init_front(1, 7, 1);
  EXPECT_EQ(gKbdLen, 0);
  EXPECT_EQ(gKbdBuf[0], 0);
  EXPECT_EQ(gKbdBuf[31], 0);
}

TEST(Channel, ReadWithNothingWaitingReturnsAtOnce) {
  for (int stb : {3, 4, 7, 8}) {
    SCOPED_TRACE(stb);
    PtyPeer peer;
    ASSERT_GE(link_test::open_line(peer, stb), 0);
    uint8_t buf[8];
    EXPECT_EQ(read(front_fd, buf, sizeof buf), 0);
    frontdev_close();
  }
}

// A daemon that closed its standard input does not get the line there: a
// later open of its own would take 0 as standard input and read the line.
TEST(Channel, WithStandardInputClosedTheLineComesAboveItAndIsRestored) {
  PtyPeer peer;
  const termios port = peer.slave_termios();
  const int saved_stdin = dup(STDIN_FILENO);
  close(STDIN_FILENO);
  init_front(1, 7, 1);
  ASSERT_GT(front_fd, STDERR_FILENO);
  EXPECT_EQ(fcntl(0, F_GETFD), -1);
  EXPECT_NE(peer.slave_termios().c_cflag, port.c_cflag);

  frontdev_close();
  EXPECT_EQ(front_fd, -1);
  EXPECT_EQ(peer.slave_termios().c_cflag, port.c_cflag);
  dup2(saved_stdin, STDIN_FILENO);
  close(saved_stdin);
}

TEST(Channel, CloseWithNothingOpenDoesNothing) {
  StdCapture cap;
  frontdev_close();
  EXPECT_EQ(front_fd, -1);
  EXPECT_EQ(cap.out(), "");
  EXPECT_EQ(cap.err(), "");
}

TEST(Channel, ASecondInitReplacesTheFirstDescriptor) {
  PtyPeer peer;
  init_front(1, 7, 1);
  const int first = front_fd;
  init_front(1, 7, 1);
  // Closed first, its number is the lowest free one and is handed out again.
  EXPECT_EQ(front_fd, first);
  EXPECT_EQ(fcntl(first + 1, F_GETFD), -1);
  EXPECT_TRUE(same_file(front_fd, peer.slave_path()));
}

struct FailedOpenCase {
  const char *variable;
  int model;
  int stb;
  const char *out;
  const char *err;
};

// The console names the device that was tried, not the box's standard name.
const FailedOpenCase kFailedOpens[] = {
    {"FRONT_SERIAL_DEVICE", 1, 7, "",
     "F_frontdev_open:524 Fail to open the front device(/nonexistent/line)\n"},
    {"FRONT_SERIAL_DEVICE", 1, 3, "",
     "F_frontdev_open:524 Fail to open the front device(/nonexistent/line)\n"},
    {"FRONT_IR_DEVICE", 1, 5, "error opening /nonexistent/line\n", ""},
};

void PrintTo(const FailedOpenCase &c, std::ostream *os) { *os << c.variable << " kind " << c.stb; }

class FailedOpen : public testing::TestWithParam<FailedOpenCase> {};

TEST_P(FailedOpen, ReportsTheDeviceTriedAndSendsNothing) {
  const FailedOpenCase &c = GetParam();
  setenv(c.variable, "/nonexistent/line", 1);
  maxSock = 42;
  FD_ZERO(&fdset);
  StdCapture cap;
  EXPECT_EQ(init_front(c.model, c.stb, 0), 1);
  cap.stop();
  unsetenv(c.variable);
  EXPECT_EQ(cap.out(), c.out);
  EXPECT_EQ(cap.err(), c.err);
  EXPECT_EQ(front_fd, -1);
  EXPECT_EQ(maxSock, 42);
  EXPECT_EQ(finfo.path, c.stb == 5 ? ir_device_path : serial_device_path);
}

std::string failed_open_name(const testing::TestParamInfo<FailedOpenCase> &info) {
  return name_word(info.param.variable) + "_Kind" + std::to_string(info.param.stb);
}

INSTANTIATE_TEST_SUITE_P(Devices, FailedOpen, testing::ValuesIn(kFailedOpens), failed_open_name);

TEST(UnknownChoice, Model3OnAFreshProcessOpensNothing) {
  PtyPeer peer;
  StdCapture cap;
  EXPECT_EQ(init_front(3, 7, 0), 1);
  EXPECT_EQ(cap.err(),
            "F_init_front:1254 Unknown front model\n"
            "F_init_keys:503 Can not support front model 3\n"
            "F_frontdev_open:524 Fail to open the front device((null))\n");
  EXPECT_EQ(cap.out(), "");
  EXPECT_EQ(front_fd, -1);
  EXPECT_EQ(finfo.path, nullptr);
  EXPECT_EQ(finfo.min_frame, 0);
}

TEST(UnknownChoice, Kind9OnAFreshProcessOpensNothing) {
  PtyPeer peer;
  StdCapture cap;
  EXPECT_EQ(init_front(1, 9, 0), 1);
  EXPECT_EQ(cap.err(),
            "F_init_keys:499 Can not support stb 9\n"
            "F_frontdev_open:524 Fail to open the front device((null))\n");
  EXPECT_EQ(front_fd, -1);
  EXPECT_EQ(finfo.min_frame, 5);
}

// 257 is stored as kind 1 (finfo.stb is a byte), but the device is chosen
// from the number asked for, which names none.
TEST(UnknownChoice, AKindPast255OnAFreshProcessOpensNothing) {
  PtyPeer peer;
  StdCapture cap;
  EXPECT_EQ(init_front(1, 257, 0), 1);
  EXPECT_EQ(cap.err(), "F_frontdev_open:524 Fail to open the front device((null))\n");
  EXPECT_EQ(finfo.stb, 1);
  EXPECT_EQ(finfo.path, nullptr);
  EXPECT_EQ(front_fd, -1);
}

TEST(UnknownChoice, AnUnknownChoiceKeepsThePreviousDevice) {
  PtyPeer peer;
  init_front(1, 7, 1);
  frontdev_close();

  StdCapture model3;
  init_front(3, 7, 1);
  EXPECT_EQ(model3.err(),
            "F_init_front:1254 Unknown front model\n"
            "F_init_keys:503 Can not support front model 3\n");
  EXPECT_EQ(finfo.path, serial_device_path);
  EXPECT_EQ(finfo.min_frame, 4);
  EXPECT_TRUE(same_file(front_fd, peer.slave_path()));
  frontdev_close();

  StdCapture kind9;
  init_front(1, 9, 1);
  EXPECT_EQ(finfo.path, serial_device_path);
  EXPECT_EQ(finfo.min_frame, 5);
  EXPECT_TRUE(same_file(front_fd, peer.slave_path()));
}

constexpr int kFatalSignals[] = {SIGBUS,  SIGFPE,  SIGHUP, SIGILL,  SIGINT,  SIGABRT, SIGPIPE,
                                 SIGQUIT, SIGSEGV, SIGSYS, SIGTERM, SIGTRAP, SIGUSR1, SIGUSR2};

bool handled_by_library(int sig) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return now.sa_handler == on_signal;
}

TEST(Infrared, OpeningTheDriverInstallsTheFourteenHandlers) {
  IrFifo fifo;
  FD_ZERO(&fdset);
  StdCapture cap;
  EXPECT_EQ(init_front(1, 5, 0), 1);
  EXPECT_EQ(cap.out(), "");
  EXPECT_EQ(cap.err(), "");
  for (int sig : kFatalSignals) EXPECT_TRUE(handled_by_library(sig)) << sig;
  // The driver needs no start-up: nothing registered for key polling here.
  EXPECT_FALSE(FD_ISSET(front_fd, &fdset));
}

TEST(Infrared, TheSerialLineLeavesTheSignalsAlone) {
  PtyPeer peer;
  init_front(1, 7, 1);
  for (int sig : kFatalSignals) EXPECT_FALSE(handled_by_library(sig)) << sig;
}

TEST(Infrared, OpenFlagsComeFromTheFlagsWord) {
  IrFifo fifo;
  flags = O_NONBLOCK;
  init_front(1, 6, 0);
  ASSERT_GE(front_fd, 0);
  EXPECT_NE(fcntl(front_fd, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(fcntl(front_fd, F_GETFL) & O_ACCMODE, O_RDONLY);
}

// Runs init_front on the infrared driver in a child, sends it a signal, and
// returns what the child printed and its exit status.
std::pair<std::string, int> signal_child(int sig, bool raise_it) {
  IrFifo fifo;
  int out[2];
  if (pipe(out) != 0) return {"pipe", -1};
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    init_front(1, 5, 0);
    if (raise_it) {
      raise(sig);
    } else {
      kill(getpid(), sig);
    }
    _exit(99);  // the handler did not end the process
  }
  close(out[1]);
  std::string text;
  char buf[256];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return {text, WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status)};
}

TEST(Infrared, SigtermPrintsOneLineAndExitsWithStatus1) {
  auto [text, status] = signal_child(SIGTERM, true);
  EXPECT_EQ(text, "Got signal 15, exiting ...\n");
  EXPECT_EQ(status, 1);
}

TEST(Infrared, EveryHandledSignalEndsTheProcessTheSameWay) {
  for (int sig : {SIGINT, SIGHUP, SIGUSR1, SIGUSR2, SIGPIPE}) {
    SCOPED_TRACE(sig);
    auto [text, status] = signal_child(sig, false);
    EXPECT_EQ(text, "Got signal " + std::to_string(sig) + ", exiting ...\n");
    EXPECT_EQ(status, 1);
  }
}

}  // namespace
