// A pty whose master side plays the kind-7 front-panel controller for the
// benchmarks: keys go out as single writes, and every command frame the box
// waits on is answered the moment its last byte arrives.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bench {

using Bytes = std::vector<uint8_t>;

inline constexpr uint8_t kKeyFrame = 0x11;
inline constexpr uint8_t kSourceRemote = 0x01;
inline constexpr size_t kKeyFrameSize = 5;

// 11 05 SRC CODE SUM: the controller's report of a remote-control press.
inline Bytes key_frame(uint8_t code) {
  Bytes f{kKeyFrame, kKeyFrameSize, kSourceRemote, code, 0};
  f[4] = static_cast<uint8_t>(f[0] + f[1] + f[2] + f[3]);
  return f;
}

struct Exchange {
  Bytes command;
  Bytes reply;  // empty when the box does not wait for one
};

class PtyController {
 public:
  PtyController() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      std::perror("pty");
      std::exit(2);
    }
    path_ = ptsname(master_);
    // Held open so that the box's own opens and closes never hang the line up.
    slave_ = open(path_.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
    setenv("FRONT_SERIAL_DEVICE", path_.c_str(), 1);
  }
  ~PtyController() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    close(master_);
    close(slave_);
  }
  PtyController(const PtyController &) = delete;
  PtyController &operator=(const PtyController &) = delete;

  int master() const { return master_; }

  // Starts answering: acknowledgement for power, display and LED commands,
  // an empty device report for the device query, nothing for text.
  void answer_commands() {
    reader_ = std::thread([this] { run(); });
  }

  std::vector<Exchange> exchanges() {
    std::lock_guard lock(mu_);
    return exchanges_;
  }
  void forget() {
    std::lock_guard lock(mu_);
    exchanges_.clear();
  }

 private:
  static Bytes reply_to(uint8_t command) {
    switch (command) {
      case 0x20:
      case 0x22:
      case 0x25: return {0x10, 0x04, 0xFA, 0x0E};
      case 0x28: return {0x14, 0x04, 0x00, 0x18};
      default: return {};
    }
  }

  void run() {
    Bytes pending;
    uint8_t buf[256];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 5) <= 0) continue;
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) continue;
      pending.insert(pending.end(), buf, buf + n);
      // Plain frames: command, total length, arguments, checksum.
      while (pending.size() >= 2 && pending.size() >= pending[1]) {
        const size_t length = pending[1] < 3 ? 1 : pending[1];
        Exchange e{Bytes(pending.begin(), pending.begin() + static_cast<long>(length)),
                   reply_to(pending[0])};
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(length));
        if (!e.reply.empty() && write(master_, e.reply.data(), e.reply.size()) < 0)
          std::perror("reply");
        std::lock_guard lock(mu_);
        exchanges_.push_back(std::move(e));
      }
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::vector<Exchange> exchanges_;
  std::thread reader_;
};

// The library prints its progress lines on standard output; the benchmarks
// keep that for their own results and send the library's lines elsewhere.
inline FILE *results_stream() {
  const int saved = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  close(null);
  return fdopen(saved, "w");
}

}  // namespace bench
