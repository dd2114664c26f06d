// Rounds of key presses for the service's latency benchmarks: a key frame
// written on the controller's pty at a random moment, timed until a reader of
// the service has that key in hand, and the figures of a round's times.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/pty_controller.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// The library's code for no key; also what a reader's poll gives when
// nothing came within its wait.
inline constexpr int kNoKey = 254;
inline constexpr int kMaxDelayUs = 20000;
inline constexpr double kWireMs = 5 * 11 * 1000.0 / 9600;

inline double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

// Presses raw_of(i) at a random moment, waits until `poll` returns a key,
// counts it wrong unless it is expected_of(i).
template <typename Raw, typename Expected, typename Poll>
std::vector<double> measure(int master, int presses, Raw raw_of, Expected expected_of, Poll poll,
                            int &wrong) {
  std::atomic<int> wanted{-1};
  std::vector<Clock::time_point> sent(static_cast<size_t>(presses));
  std::thread player([&] {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay(0, kMaxDelayUs);
    for (int i = 0; i < presses; ++i) {
      while (wanted.load() != i) std::this_thread::sleep_for(std::chrono::microseconds(200));
      std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
      const Bytes frame = key_frame(raw_of(i));
      // Stamped before the write: the write call's own time counts against us.
      sent[static_cast<size_t>(i)] = Clock::now();
      if (write(master, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()))
        std::perror("write");
    }
  });
  std::vector<double> us;
  for (int i = 0; i < presses; ++i) {
    wanted.store(i);
    int key;
    while ((key = poll()) == kNoKey) {
    }
    const auto got = Clock::now();
    if (key != expected_of(i)) ++wrong;
    us.push_back(
        std::chrono::duration<double, std::micro>(got - sent[static_cast<size_t>(i)]).count());
  }
  player.join();
  return us;
}

inline void report(FILE *out, const char *name, const std::vector<double> &us, int wrong) {
  std::fprintf(out, "%s presses=%zu wrong=%d median_us=%.1f p99_us=%.1f max_us=%.1f wire_ms=%.2f\n",
               name, us.size(), wrong, percentile(us, 0.5), percentile(us, 0.99),
               *std::max_element(us.begin(), us.end()), kWireMs);
  std::fflush(out);
}

inline int connect_to(const std::string &path) {
  for (int tries = 0; tries < 500; ++tries) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) return fd;
    close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

// The code of the next line `code_of` reads one in; kNoKey after 20 ms
// without one.
inline int next_code(int fd, std::string &buffer, bool (*code_of)(const char *line, int &code)) {
  for (;;) {
    const size_t nl = buffer.find('\n');
    if (nl != std::string::npos) {
      std::string line = buffer.substr(0, nl);
      buffer.erase(0, nl + 1);
      int code;
      if (code_of(line.c_str(), code)) return code;
      continue;
    }
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) return kNoKey;
    char chunk[512];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) return kNoKey;
    buffer.append(chunk, static_cast<size_t>(n));
  }
}

// "key NAME CODE ...": CODE.
inline bool key_line_code(const char *line, int &code) {
  char name[32];
  return std::sscanf(line, "key %31s %d", name, &code) == 2;
}

inline int service_key(int fd, std::string &buffer) { return next_code(fd, buffer, key_line_code); }

// What a reader not measured in this round received meanwhile. The service
// holds back what a client's small socket buffer does not take, so it is
// read until nothing more comes for a while.
inline void drain(int fd, std::string &buffer) {
  buffer.clear();
  char chunk[4096];
  for (pollfd p{fd, POLLIN, 0}; poll(&p, 1, 50) > 0;)
    if (read(fd, chunk, sizeof chunk) <= 0) return;
}

inline void append(std::vector<double> &to, const std::vector<double> &from) {
  to.insert(to.end(), from.begin(), from.end());
}

}  // namespace bench
