// The device descriptor: what the library opens, how, at which number, and
// what a second init_front and a close leave behind.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "case_name.h"
#include "capture.h"
#include "ir_fifo.h"
#include "link_helpers.h"
#include "pty_peer.h"

using namespace std::chrono_literals;
using link_test::same_file;

namespace {

// Descriptors of this process open on `path`.
int descriptors_on(const std::string &path) {
  int count = 0;
  DIR *dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  const int own = dirfd(dir);
  while (dirent *entry = readdir(dir)) {
    const int fd = std::atoi(entry->d_name);
    if (entry->d_name[0] == '.' || fd == own) continue;
    if (same_file(fd, path)) ++count;
  }
  closedir(dir);
  return count;
}

bool watched_nothing() {
  for (int fd = 0; fd < FD_SETSIZE; ++fd)
    if (FD_ISSET(fd, &fdset)) return false;
  return true;
}

bool close_on_exec(int fd) { return (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

// A shell started the way the scripts are started (system) sees the descriptor or not.
bool shell_inherits(int fd) {
  const std::string command = "test -e /proc/self/fd/" + std::to_string(fd);
  return std::system(command.c_str()) == 0;
}

std::string temp_file() {
  char path[] = "/tmp/front_not_a_line_XXXXXX";
  const int fd = mkstemp(path);
  if (fd >= 0) close(fd);
  return path;
}

}  // namespace

TEST(Descriptor, SerialLineIsNotInheritedByTheScripts) {
  PtyPeer peer;
  init_front(1, 7, 1);
  ASSERT_GE(front_fd, 0);
  EXPECT_TRUE(close_on_exec(front_fd));
  EXPECT_FALSE(shell_inherits(front_fd));
}

TEST(Descriptor, InfraredDriverIsNotInheritedByTheScripts) {
  IrFifo fifo;
  init_front(1, 5, -1);
  ASSERT_GE(front_fd, 0);
  EXPECT_TRUE(close_on_exec(front_fd));
  EXPECT_FALSE(shell_inherits(front_fd));
}

// Opened without O_NOCTTY, the line would become the controlling terminal of
// a session leader, which the controller's hang-up would then kill.
TEST(Descriptor, ASessionLeaderSurvivesTheHangUp) {
  PtyPeer peer;
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The controller's end must be held by the peer alone, or its close is
    // no hang-up.
    for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd)
      if (fd != ready[1] && fd != go[0]) close(fd);
    setsid();
    init_front(1, 7, 1);
    char c = front_fd >= 0 ? 'r' : 'f';
    if (write(ready[1], &c, 1) != 1) _exit(3);
    if (read(go[0], &c, 1) != 1) _exit(4);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'r');
  peer.hang_up();
  c = 'x';
  EXPECT_EQ(write(go[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  if (WIFEXITED(status)) {
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
}

// A program started with standard streams closed: the device takes a number
// above them, and a console line printed then goes nowhere near the line.
struct StreamsCase {
  const char *name;
  std::vector<int> closed;
};

void PrintTo(const StreamsCase &c, std::ostream *os) { *os << c.name; }

class ClosedStreams : public testing::TestWithParam<StreamsCase> {};

TEST_P(ClosedStreams, DeviceComesAboveThemAndTheLineStaysClean) {
  PtyPeer peer;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (int fd : GetParam().closed) close(fd);
    init_front(1, 7, 1);
    int bad = front_fd > STDERR_FILENO && close_on_exec(front_fd) ? 0 : 1;
    for (int fd : GetParam().closed)
      if (fcntl(fd, F_GETFD) != -1) bad |= 2;  // the closed stream stays closed
    set_display("OK");
    std::printf("console line\n");
    std::fflush(stdout);
    std::fprintf(stderr, "error line\n");
    _exit(bad);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  link_test::settle();
  // The text frame, and no console line.
  EXPECT_EQ(hex(peer.received()), "24 0E 4F 4B 20 20 20 20 20 20 20 20 20 EC");
}

std::string streams_name(const testing::TestParamInfo<StreamsCase> &info) {
  return name_word(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ClosedStreams,
    testing::Values(StreamsCase{"input", {STDIN_FILENO}}, StreamsCase{"output", {STDOUT_FILENO}},
                    StreamsCase{"error", {STDERR_FILENO}},
                    StreamsCase{"all three", {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}}),
    streams_name);

// A file in place of the line would take the frames and give them back as
// the controller's replies.
struct NotALine {
  const char *name;
  bool temporary;  // a fresh regular file; otherwise `name` is the path
};

void PrintTo(const NotALine &c, std::ostream *os) { *os << c.name; }

class NotATerminal : public testing::TestWithParam<NotALine> {};

TEST_P(NotATerminal, IsAnOpenFailure) {
  const std::string path = GetParam().temporary ? temp_file() : GetParam().name;
  const int held_before = descriptors_on(path);
  setenv("FRONT_SERIAL_DEVICE", path.c_str(), 1);
  StdCapture cap;
  EXPECT_EQ(init_front(1, 7, 0), 1);
  cap.stop();
  unsetenv("FRONT_SERIAL_DEVICE");
  EXPECT_EQ(front_fd, -1);
  EXPECT_EQ(cap.out(), "");
  EXPECT_EQ(cap.err(), "F_frontdev_open:525 Not a terminal: " + path +
                           "\nF_frontdev_open:524 Fail to open the front device(" + path + ")\n");
  EXPECT_EQ(descriptors_on(path), held_before);
  EXPECT_TRUE(watched_nothing());
  if (GetParam().temporary) {
    EXPECT_EQ(read_file(path), "");
    unlink(path.c_str());
  }
}

std::string not_a_line_name(const testing::TestParamInfo<NotALine> &info) {
  return name_word(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Files, NotATerminal,
                         testing::Values(NotALine{"regular file", true},
                                         NotALine{"/dev/null", false}),
                         not_a_line_name);

TEST(Descriptor, AFolderIsAnOpenFailureNamingIt) {
  setenv("FRONT_SERIAL_DEVICE", "/tmp", 1);
  StdCapture cap;
  init_front(1, 7, 0);
  cap.stop();
  unsetenv("FRONT_SERIAL_DEVICE");
  EXPECT_EQ(front_fd, -1);
  EXPECT_EQ(cap.err(), "F_frontdev_open:524 Fail to open the front device(/tmp)\n");
}

class Reinit : public testing::Test {
 protected:
  void SetUp() override {
    termios t = peer_.slave_termios();
    t.c_lflag |= ICANON | ECHO | ISIG;
    t.c_oflag |= OPOST;
    peer_.set_slave_termios(t);
    first_ = peer_.slave_termios();
  }
  PtyPeer peer_;
  termios first_{};
};

TEST_F(Reinit, LeavesOneDescriptorAndGivesBackTheFirstSettings) {
  init_front(1, 7, 1);
  init_front(1, 7, 1);
  ASSERT_GE(front_fd, 0);
  // The peer holds the slave open too.
  EXPECT_EQ(descriptors_on(peer_.slave_path()), 2);
  frontdev_close();
  const termios after = peer_.slave_termios();
  EXPECT_EQ(after.c_lflag, first_.c_lflag);
  EXPECT_EQ(after.c_oflag, first_.c_oflag);
  EXPECT_EQ(after.c_iflag, first_.c_iflag);
}

TEST_F(Reinit, AFailedSecondOpenLeavesNothingOpenAndNothingWatched) {
  init_front(1, 7, 1);
  ASSERT_TRUE(FD_ISSET(front_fd, &fdset));
  setenv("FRONT_SERIAL_DEVICE", "/nonexistent/tty", 1);
  StdCapture cap;
  init_front(1, 7, 1);
  cap.stop();
  EXPECT_EQ(front_fd, -1);
  EXPECT_EQ(descriptors_on(peer_.slave_path()), 1);
  EXPECT_TRUE(watched_nothing());
  EXPECT_EQ(peer_.slave_termios().c_lflag, first_.c_lflag);
}

TEST_F(Reinit, ToTheInfraredDriverGivesTheLineBack) {
  init_front(1, 7, 1);
  IrFifo fifo;
  init_front(1, 5, -1);
  EXPECT_EQ(descriptors_on(peer_.slave_path()), 1);
  EXPECT_EQ(peer_.slave_termios().c_lflag, first_.c_lflag);
  EXPECT_TRUE(same_file(front_fd, fifo.path()));
}

// A closed descriptor left in the wait set fails every wait at once, and a
// host's key loop spins on a whole core.
TEST(Descriptor, AfterCloseTheKeyPollKeepsItsPace) {
  PtyPeer peer;
  init_front(1, 7, 1);
  ASSERT_TRUE(FD_ISSET(front_fd, &fdset));
  frontdev_close();
  EXPECT_TRUE(watched_nothing());
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(MainGetKey() & 0xFF, 254);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 5 * 20ms);
}

TEST(Descriptor, CloseTwiceAndCloseUnopenedDoNothing) {
  frontdev_close();
  PtyPeer peer;
  init_front(1, 7, 1);
  frontdev_close();
  frontdev_close();
  EXPECT_EQ(front_fd, -1);
  EXPECT_EQ(descriptors_on(peer.slave_path()), 1);
}

// ---- A device beyond what an fd_set holds ----

// An event loop with many connections gets the device at 1024 or above,
// where FD_SET would write past the public sets into the receive buffer.
class HighDescriptor : public testing::Test {
 protected:
  void SetUp() override {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < kOpen + 16)
      GTEST_SKIP() << "descriptor limit " << limit.rlim_max;
    limit.rlim_cur = kOpen + 16;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    for (int i = 0; i < kOpen; ++i) {
      const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      held_.push_back(fd);
    }
  }
  void TearDown() override {
    frontdev_close();
    for (int fd : held_) close(fd);
  }
  static constexpr int kOpen = 1100;
  std::vector<int> held_;
};

TEST_F(HighDescriptor, KeysReachMainGetKeyAndTheTakeAndTheSetsStayUntouched) {
  PtyPeer peer;
  StdCapture cap;
  init_front(1, 7, 1);
  ASSERT_GE(front_fd, FD_SETSIZE);
  EXPECT_TRUE(watched_nothing());
  peer.send({0x11, 0x05, 0x01, 0x0A, 0x21});
  int got = 0xFE;
  for (int i = 0; i < 100 && (got & 0xFF) == 0xFE; ++i) got = MainGetKey();
  EXPECT_EQ(got, 0x010A);
  peer.send({0x11, 0x05, 0x02, 0x0B, 0x23});
  pollfd device{frontpanel_fd(), POLLIN, 0};
  ASSERT_EQ(poll(&device, 1, 5000), 1);
  EXPECT_EQ(frontpanel_take_key(), 0x020B);
  EXPECT_EQ(gKbdLen, 0);
  EXPECT_TRUE(watched_nothing());
  cap.stop();
  EXPECT_EQ(cap.out() + cap.err(), "");
}
