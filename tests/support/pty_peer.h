// A pty whose master side plays the front-panel controller: it records every
// byte the library writes and answers requests with scripted frames.
#pragma once

#include <termios.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Bytes = std::vector<uint8_t>;

class PtyPeer {
 public:
  using Clock = std::chrono::steady_clock;
  struct Timed {
    Clock::time_point at;
    uint8_t byte;
  };

  // Opens the pty, makes its slave raw, and points FRONT_SERIAL_DEVICE at it.
  PtyPeer();
  ~PtyPeer();
  PtyPeer(const PtyPeer &) = delete;
  PtyPeer &operator=(const PtyPeer &) = delete;

  const std::string &slave_path() const { return slave_path_; }

  // Every byte the library wrote so far, in order.
  Bytes received() const;
  std::vector<Timed> timed_received() const;
  // Waits until at least n bytes were received; false on time-out.
  bool wait_received(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(3)) const;
  // Forgets what was received so far (rules keep matching new bytes only).
  void clear();

  // Writes bytes to the library now.
  void send(const Bytes &bytes);
  // Whenever the library writes `request`, answer with `reply` (times < 0: always).
  void answer(const Bytes &request, const Bytes &reply, int times = -1);

  // Settings of the slave side, as the library left them or for the test to preset.
  termios slave_termios() const;
  void set_slave_termios(const termios &t);

  // The controller vanishes: the master side is closed.
  void hang_up();

 private:
  struct Rule {
    Bytes request;
    Bytes reply;
    int times;
    size_t cursor;
  };
  void run();
  void take_locked() const;

  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  mutable std::vector<Timed> log_;
  size_t base_ = 0;  // index in log_ where received() starts
  mutable std::vector<Rule> rules_;
  std::thread reader_;
};

// Formats bytes as "AA 20 11" for readable assertion failures.
std::string hex(const Bytes &bytes);
// Parses "AA 20 11" into bytes.
Bytes unhex(const std::string &text);
