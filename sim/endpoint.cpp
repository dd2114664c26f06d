#include "endpoint.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace sim {

namespace {

struct SpeedName {
  speed_t speed;
  int baud;
};

constexpr SpeedName kSpeeds[] = {{B0, 0},         {B1200, 1200},   {B2400, 2400},
                                 {B4800, 4800},   {B9600, 9600},   {B19200, 19200},
                                 {B38400, 38400}, {B57600, 57600}, {B115200, 115200}};

int baud_of(speed_t s) {
  for (auto k : kSpeeds)
    if (k.speed == s) return k.baud;
  return -1;
}

}  // namespace

std::unique_ptr<Endpoint> Endpoint::open(bool infrared, std::string &error) {
  std::unique_ptr<Endpoint> e(new Endpoint);
  e->infrared_ = infrared;
  if (!(infrared ? e->open_fifo(error) : e->open_pty(error))) return nullptr;
  return e;
}

bool Endpoint::open_pty(std::string &error) {
  fd_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (fd_ < 0 || grantpt(fd_) != 0 || unlockpt(fd_) != 0) {
    error = std::string("cannot open a pty: ") + std::strerror(errno);
    return false;
  }
  fcntl(fd_, F_SETFD, FD_CLOEXEC);
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  path_ = ptsname(fd_);
  // Holding the slave open keeps the master readable while the box has the
  // line closed, and lets the simulator read the settings the box gave it.
  slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) {
    error = "cannot open " + path_ + ": " + std::strerror(errno);
    return false;
  }
  termios t{};
  tcgetattr(slave_, &t);
  cfmakeraw(&t);
  tcsetattr(slave_, TCSANOW, &t);
  return true;
}

std::unique_ptr<Endpoint> Endpoint::open_device(const std::string &path, std::string &error) {
  std::unique_ptr<Endpoint> e(new Endpoint);
  if (!e->open_existing(path, error)) return nullptr;
  return e;
}

bool Endpoint::open_existing(const std::string &path, std::string &error) {
  // O_NOCTTY: a terminal must not become the simulator's controlling one.
  fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  termios t{};
  if (!isatty(fd_) || tcgetattr(fd_, &t) != 0) {
    error = path + " is not a terminal";
    return false;
  }
  // Raw, or the line discipline would echo the box's frames back to it and
  // eat bytes that look like control characters. VMIN 1: with 0 an empty
  // line reads as 0 bytes, the same as a hang-up; this way it is EAGAIN.
  cfmakeraw(&t);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSANOW, &t);
  tcflush(fd_, TCIOFLUSH);
  path_ = path;
  return true;
}

bool Endpoint::open_fifo(std::string &error) {
  char dir[] = "/tmp/front_sim_XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    error = std::string("cannot make a folder for the FIFO: ") + std::strerror(errno);
    return false;
  }
  dir_ = dir;
  path_ = dir_ + "/ir";
  if (mkfifo(path_.c_str(), 0600) != 0) {
    error = "cannot make " + path_ + ": " + std::strerror(errno);
    return false;
  }
  // Read-write, so that neither side's open waits for the other.
  fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    error = "cannot open " + path_ + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

Endpoint::~Endpoint() {
  if (fd_ >= 0) close(fd_);
  if (slave_ >= 0) close(slave_);
  if (!dir_.empty()) {
    unlink(path_.c_str());
    rmdir(dir_.c_str());
  }
}

std::string Endpoint::line_settings() const {
  if (slave_ < 0) return "";
  termios t{};
  if (tcgetattr(slave_, &t) != 0) return "";
  int bits = (t.c_cflag & CSIZE) == CS8   ? 8
             : (t.c_cflag & CSIZE) == CS7 ? 7
             : (t.c_cflag & CSIZE) == CS6 ? 6
                                          : 5;
  char parity = !(t.c_cflag & PARENB) ? 'N' : (t.c_cflag & PARODD) ? 'O' : 'E';
  std::string s = std::to_string(baud_of(cfgetospeed(&t))) + " " + std::to_string(bits) + parity +
                  ((t.c_cflag & CSTOPB) ? "2" : "1");
  s += (t.c_lflag & ICANON) ? " cooked" : " raw";
  if (!(t.c_lflag & ICANON))
    s += " vmin " + std::to_string(t.c_cc[VMIN]) + " vtime " + std::to_string(t.c_cc[VTIME]);
  return s;
}

bool Endpoint::write_frame(const Bytes &bytes) {
  size_t done = 0;
  for (int tries = 0; done < bytes.size() && tries < 100; ++tries) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    usleep(1000);
  }
  return done == bytes.size();
}

}  // namespace sim
