// The device channel: one descriptor, its line settings and the receive buffer.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "link/link.h"
#include "link/report.h"

int front_fd = -1;
int maxSock;
fd_set fdset;
fd_set rset;
int flags;

namespace {

termios saved_term;
termios front_term;

constexpr tcflag_t kLocalCleared = ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN | ECHOPRT;

void apply_line_settings(termios &t, const LineSettings &s) {
  switch (s.style) {
    case LineStyle::raw:
      cfmakeraw(&t);
      cfsetispeed(&t, s.speed);
      cfsetospeed(&t, s.speed);
      t.c_lflag &= ~kLocalCleared;
      t.c_cflag &= ~s.cflag_clear;
      t.c_cflag |= s.cflag_set;
      t.c_cc[VMIN] = 0;
      t.c_cc[VTIME] = 0;
      return;
    case LineStyle::replace:
      // Nothing is kept from the port: these controllers need two stop bits
      // and a receiver that ignores the modem lines.
      std::memset(&t, 0, sizeof t);
      t.c_iflag = IGNPAR;
      t.c_cflag = s.speed | s.cflag_set;
      t.c_cc[VMIN] = 1;
      return;
    case LineStyle::keep: std::printf("finfo.stb not vaild\n"); return;
  }
}

constexpr int kFatalSignals[] = {SIGBUS,  SIGFPE,  SIGHUP, SIGILL,  SIGINT,  SIGABRT, SIGPIPE,
                                 SIGQUIT, SIGSEGV, SIGSYS, SIGTERM, SIGTRAP, SIGUSR1, SIGUSR2};

// stdio is not async-signal-safe, so the handler formats its line by hand.
// The handler is installed for the signals above alone, all positive.
size_t format_signal_line(char *out, int sig) {
  static constexpr char kHead[] = "Got signal ";
  static constexpr char kTail[] = ", exiting ...\n";
  size_t n = sizeof kHead - 1;
  std::memcpy(out, kHead, n);
  char digits[12];
  size_t d = 0;
  auto value = static_cast<unsigned>(sig);
  do {
    digits[d++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (d > 0) out[n++] = digits[--d];
  std::memcpy(out + n, kTail, sizeof kTail - 1);
  return n + sizeof kTail - 1;
}

}  // namespace

const char *open_path;

bool on_ir_path() { return finfo.path == ir_device_path; }

// A lab bench or a test names another device in place of the box's own.
const char *device_override() {
  if (finfo.path == nullptr) return nullptr;
  const char *name = std::getenv(on_ir_path() ? "FRONT_IR_DEVICE" : "FRONT_SERIAL_DEVICE");
  return name != nullptr && name[0] != '\0' ? name : finfo.path;
}

namespace {

// An fd_set holds descriptors below FD_SETSIZE alone: FD_SET with a larger
// one writes past the set, into whatever the linker put behind it.
bool fits_the_sets(int fd) { return fd >= 0 && fd < FD_SETSIZE; }

}  // namespace

void register_descriptor() {
  FD_ZERO(&fdset);
  FD_ZERO(&rset);
  if (fits_the_sets(front_fd)) FD_SET(front_fd, &fdset);
}

int frontpanel_fd() { return front_fd; }

namespace {

// In a long: the library's waits are all under a second.
long elapsed_us(const timespec &since) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec - since.tv_sec) * 1000000L +
         (now.tv_nsec - since.tv_nsec) / 1000;
}

// Waits on the open device alone, at any descriptor number; leaves in `wait`
// the time it did not use, as Linux's select does. A hang-up or an error
// counts as readable, and the read that follows says which.
bool poll_device(timeval &wait) {
  const long budget = static_cast<long>(wait.tv_sec) * 1000000L + wait.tv_usec;
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  pollfd device{front_fd, POLLIN, 0};
  const int ready = poll(&device, 1, static_cast<int>((budget + 999) / 1000));
  const long left = budget - elapsed_us(start);
  wait = left > 0 ? timeval{left / 1000000L, static_cast<suseconds_t>(left % 1000000L)}
                  : timeval{0, 0};
  // A descriptor closed behind the library's back fails the wait, as select's does.
  return ready > 0 && (device.revents & POLLNVAL) == 0;
}

}  // namespace

// The public sets, as a caller may have filled them, while the device fits
// them; a device beyond them is waited on alone and the sets are not touched.
bool line_readable(timeval &wait) {
  if (!fits_the_sets(front_fd)) return poll_device(wait);
  rset = fdset;
  const int highest = maxSock < FD_SETSIZE ? maxSock : FD_SETSIZE - 1;
  return select(highest + 1, &rset, nullptr, nullptr, &wait) > 0 && FD_ISSET(front_fd, &rset);
}

bool device_readable(long wait_us) {
  FD_ZERO(&rset);
  if (fits_the_sets(front_fd)) FD_SET(front_fd, &rset);
  timeval wait{0, wait_us};
  return poll_device(wait);
}

void on_signal(int sig) {
  char line[48];
  size_t n = format_signal_line(line, sig);
  ssize_t ignored = write(STDOUT_FILENO, line, n);
  (void)ignored;
  if (front_fd >= 0) close(front_fd);
  _exit(1);
}

void install_signal_handlers() {
  for (int sig : kFatalSignals) signal(sig, on_signal);
}

namespace {

// Set while the open device is a serial line whose settings were saved: the
// close gives them back even after a new init_front changed finfo.path.
bool line_saved = false;

// The scripts run through system() must not inherit the line.
constexpr int kSerialFlags = O_RDWR | O_NOCTTY | O_CLOEXEC;
constexpr int kLowestDevice = STDERR_FILENO + 1;

// A program started with a standard stream closed would get the device in
// its place and send its console lines down the line.
int above_standard_streams(int fd) {
  if (fd < 0 || fd >= kLowestDevice) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, kLowestDevice);
  const int saved_errno = errno;
  close(fd);
  errno = saved_errno;
  return moved;
}

int open_device(const char *path, int open_flags) {
  if (path == nullptr) return -1;
  return above_standard_streams(open(path, open_flags | O_CLOEXEC));
}

int open_infrared(const char *path) {
  install_signal_handlers();
  front_fd = open_device(open_path, flags);
  if (front_fd < 0) {
    std::printf("error opening %s\n", path);
    return -1;
  }
  return front_fd;
}

// Only a terminal has line settings to save. A regular file or a folder in
// place of the line would take the frames, and hand them back as the
// controller's replies.
bool save_line_settings(const char *path) {
  if (tcgetattr(front_fd, &saved_term) == 0) return true;
  report(site::kNotTerminal, "Not a terminal: %s\n", path);
  close(front_fd);
  front_fd = -1;
  return false;
}

}  // namespace

int frontdev_open() {
  const char *path = open_path != nullptr ? open_path : "(null)";
  if (on_ir_path()) return open_infrared(path);
  front_fd = open_device(open_path, kSerialFlags);
  if (front_fd < 0 || !save_line_settings(path)) {
    report(site::kOpenFailed, "Fail to open the front device(%s)\n", path);
    return -1;
  }
  line_saved = true;
  front_term = saved_term;
  apply_line_settings(front_term, traits().line);
  tcsetattr(front_fd, TCSANOW, &front_term);
  tcflush(front_fd, TCIOFLUSH);
  clear_received();
  return front_fd;
}

// The wait sets are emptied too: a closed descriptor left in them makes
// every wait of a key loop fail at once, and the loop spin.
void frontdev_close() {
  if (front_fd < 0) return;
  if (line_saved) {
    tcsetattr(front_fd, TCSANOW, &saved_term);
    tcflush(front_fd, TCIOFLUSH);
  }
  line_saved = false;
  close(front_fd);
  front_fd = -1;
  register_descriptor();
}

// The fatal-signal handlers are the library's only mark outside its own
// variables; a fresh process has the default action there.
void reset_channel_state() {
  for (int sig : kFatalSignals) {
    struct sigaction now {};
    if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler == on_signal) signal(sig, SIG_DFL);
  }
  front_fd = -1;
  maxSock = 0;
  register_descriptor();
  flags = 0;
  saved_term = {};
  front_term = {};
  line_saved = false;
  open_path = nullptr;
}
