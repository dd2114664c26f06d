#include "pty_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

PtyPeer::PtyPeer() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
    throw std::runtime_error("cannot open a pty");
  slave_path_ = ptsname(master_);
  // Holding the slave open keeps the master readable between the library's
  // opens and closes, and lets tests read the line settings.
  slave_ = open(slave_path_.c_str(), O_RDWR | O_NOCTTY);
  if (slave_ < 0) throw std::runtime_error("cannot open the pty slave");
  // Reads take what is there and return: see take_locked.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  termios t{};
  tcgetattr(slave_, &t);
  cfmakeraw(&t);
  tcsetattr(slave_, TCSANOW, &t);
  setenv("FRONT_SERIAL_DEVICE", slave_path_.c_str(), 1);
  reader_ = std::thread([this] { run(); });
}

PtyPeer::~PtyPeer() {
  stop_ = true;
  if (reader_.joinable()) reader_.join();
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  unsetenv("FRONT_SERIAL_DEVICE");
}

void PtyPeer::run() {
  while (!stop_) {
    int fd;
    {
      std::lock_guard lock(mu_);
      fd = master_;
    }
    if (fd < 0) return;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5) <= 0 || !(p.revents & POLLIN)) continue;
    std::lock_guard lock(mu_);
    take_locked();
  }
}

// The reader thread takes what arrives, and so does every look at what was
// received: bytes the library wrote before the look are in it however late
// a busy machine runs the thread. Reads happen under the lock, in order.
void PtyPeer::take_locked() const {
  uint8_t buf[256];
  bool took = false;
  for (;;) {
    if (master_ < 0) break;
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) break;
    took = true;
    const auto now = Clock::now();
    for (ssize_t i = 0; i < n; ++i) log_.push_back({now, buf[i]});
    for (auto &rule : rules_) {
      while (rule.times != 0) {
        auto begin = log_.begin() + static_cast<long>(std::max(rule.cursor, base_));
        auto it = std::search(begin, log_.end(), rule.request.begin(), rule.request.end(),
                              [](const Timed &t, uint8_t b) { return t.byte == b; });
        if (it == log_.end()) {
          break;
        }
        rule.cursor = static_cast<size_t>(it - log_.begin()) + rule.request.size();
        if (rule.times > 0) --rule.times;
        if (!rule.reply.empty() && write(master_, rule.reply.data(), rule.reply.size()) < 0)
          perror("pty peer reply");
      }
    }
  }
  if (took) cv_.notify_all();
}

Bytes PtyPeer::received() const {
  std::lock_guard lock(mu_);
  take_locked();
  Bytes out;
  for (size_t i = base_; i < log_.size(); ++i) out.push_back(log_[i].byte);
  return out;
}

std::vector<PtyPeer::Timed> PtyPeer::timed_received() const {
  std::lock_guard lock(mu_);
  take_locked();
  return {log_.begin() + static_cast<long>(base_), log_.end()};
}

bool PtyPeer::wait_received(size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, timeout, [&] {
    take_locked();
    return log_.size() - base_ >= n;
  });
}

void PtyPeer::clear() {
  std::lock_guard lock(mu_);
  take_locked();
  base_ = log_.size();
}

void PtyPeer::send(const Bytes &bytes) {
  std::lock_guard lock(mu_);
  if (master_ >= 0 && write(master_, bytes.data(), bytes.size()) < 0) perror("pty peer send");
}

void PtyPeer::answer(const Bytes &request, const Bytes &reply, int times) {
  std::lock_guard lock(mu_);
  rules_.push_back({request, reply, times, log_.size()});
}

termios PtyPeer::slave_termios() const {
  termios t{};
  tcgetattr(slave_, &t);
  return t;
}

void PtyPeer::set_slave_termios(const termios &t) { tcsetattr(slave_, TCSANOW, &t); }

void PtyPeer::hang_up() {
  // The reader stops first, so that nothing holds the master open once this returns.
  stop_ = true;
  if (reader_.joinable()) reader_.join();
  std::lock_guard lock(mu_);
  if (master_ >= 0) close(master_);
  master_ = -1;
  if (slave_ >= 0) close(slave_);
  slave_ = -1;
}

std::string hex(const Bytes &bytes) {
  std::string out;
  char b[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(b, sizeof b, "%02X", bytes[i]);
    if (i) out += ' ';
    out += b;
  }
  return out;
}

Bytes unhex(const std::string &text) {
  Bytes out;
  std::istringstream in(text);
  std::string word;
  while (in >> word) out.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
  return out;
}
