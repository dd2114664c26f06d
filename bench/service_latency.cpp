// Key latency through front_paneld against the library alone and against a
// bare relay, in one run on one pty (kind 7): from the key frame's write
// until the key is in hand, for the library MainGetKey's return, for the
// relay and the service their client's "key ..." line, the two taking turns
// in rounds. The relay is the floor of any service: a process that waits on
// the line, reads, and writes one line to a Unix socket, nothing else. Then
// the service's idle cost with one subscriber. The service serves lircd's
// socket too, and a third kind of round takes a key from an lircd client's
// line, against the service's own key line in the same run.
// Usage: service_latency PANELD [PRESSES] [IDLE_SECONDS]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/key_rounds.h"
#include "bench/pty_controller.h"
#include "front_panel.h"
#include "front_test.h"

namespace {

using namespace bench;

constexpr int kCodes = 0x38;

// Raw codes 0 to 0x37 in turn, skipping the two whose name is "NONE" (254).
uint8_t raw_for(int i) {
  int raw = i % kCodes;
  if (key_names[raw].code == kNoKey) ++raw;
  return static_cast<uint8_t>(raw);
}

int code_for(int i) { return key_names[raw_for(i)].code; }

// lircd's "<code hex> <count> <name> <remote>": the code.
bool lircd_line_code(const char *line, int &code) {
  unsigned long long hex;
  unsigned count;
  if (std::sscanf(line, "%16llx %2x", &hex, &count) != 2) return false;
  code = static_cast<int>(hex);
  return true;
}

int lircd_key(int fd, std::string &buffer) { return next_code(fd, buffer, lircd_line_code); }

// The bare relay, in a process of its own as the service is: each read of
// the line becomes one "key relay CODE" line on the socket, the code looked
// up as front_test names it.
pid_t start_relay(const char *line_path, int socket_fd) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int line = open(line_path, O_RDWR | O_NOCTTY);
  if (line < 0) _exit(1);
  uint8_t frame[64];
  char out[32];
  for (;;) {
    pollfd p{line, POLLIN, 0};
    if (poll(&p, 1, -1) < 0) {
      if (errno == EINTR) continue;
      _exit(1);
    }
    const ssize_t n = read(line, frame, sizeof frame);
    if (n < 4) continue;
    const int code =
        frame[3] < key_name_count ? static_cast<int>(key_names[frame[3]].code) : frame[3];
    const int length = std::snprintf(out, sizeof out, "key relay %d\n", code);
    if (write(socket_fd, out, static_cast<size_t>(length)) != length) _exit(1);
  }
}

constexpr int kRounds = 10;

// Stops a child and waits until it is stopped: a key written before then
// could still reach it.
void pause_process(pid_t pid) {
  kill(pid, SIGSTOP);
  int status = 0;
  waitpid(pid, &status, WUNTRACED);
}

double cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns / 1e9;
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: service_latency PANELD [PRESSES] [IDLE_SECONDS]\n");
    return 2;
  }
  const int presses = argc > 2 ? std::atoi(argv[2]) : 1000;
  const int idle_s = argc > 3 ? std::atoi(argv[3]) : 10;
  FILE *out = bench::results_stream();
  bench::PtyController controller;

  init_front(1, 7, -1);
  int wrong = 0;
  // Kind 7 hands over the raw code, which indexes the names' table.
  auto library = measure(
      controller.master(), presses, raw_for, code_for,
      [] {
    const int raw = MainGetKey() & 0xFF;
    return raw < key_name_count ? static_cast<int>(key_names[raw].code) : raw;
      },
      wrong);
  frontdev_close();
  report(out, "library_alone", library, wrong);

  // The relay's socket: its client's end is read as the service's is.
  int relay_pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, relay_pair) != 0) return 1;
  const pid_t relay = start_relay(getenv("FRONT_SERIAL_DEVICE"), relay_pair[1]);
  close(relay_pair[1]);
  pause_process(relay);

  controller.answer_commands();
  const std::string socket_path = "/tmp/service_latency." + std::to_string(getpid()) + ".sock";
  const std::string lircd_path = "/tmp/service_latency." + std::to_string(getpid()) + ".lircd";
  const pid_t paneld = fork();
  if (paneld == 0) {
    execl(argv[1], argv[1], "-m", "ZB50", "--socket", socket_path.c_str(), "--lircd",
          lircd_path.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  const int fd = connect_to(socket_path);
  if (fd < 0) return 1;
  const char subscribe[] = "keys on\n";
  if (write(fd, subscribe, sizeof subscribe - 1) < 0) return 1;
  std::string buffer;
  char ok[8];
  if (read(fd, ok, 3) != 3) return 1;
  const int lircd_fd = connect_to(lircd_path);
  if (lircd_fd < 0) return 1;
  std::string lircd_buffer;

  // The relay and the service take turns on the line, the other one stopped,
  // so that a change of the machine's load falls on both alike.
  std::string relay_buffer;
  std::vector<double> bare, through, lircd;
  int relay_wrong = 0, service_wrong = 0, lircd_wrong = 0;
  for (int round = 0; round < kRounds; ++round) {
    const int count = presses / kRounds + (round < presses % kRounds ? 1 : 0);
    pause_process(paneld);
    kill(relay, SIGCONT);
    append(bare, measure(
                     controller.master(), count, raw_for, code_for,
                     [&] { return service_key(relay_pair[0], relay_buffer); }, relay_wrong));
    pause_process(relay);
    kill(paneld, SIGCONT);
    drain(fd, buffer);
    append(through, measure(
                        controller.master(), count, raw_for, code_for,
                        [&] { return service_key(fd, buffer); }, service_wrong));
    drain(lircd_fd, lircd_buffer);
    append(lircd, measure(
                      controller.master(), count, raw_for, code_for,
                      [&] { return lircd_key(lircd_fd, lircd_buffer); }, lircd_wrong));
  }
  report(out, "bare_relay", bare, relay_wrong);
  report(out, "through_service", through, service_wrong);
  report(out, "through_lircd", lircd, lircd_wrong);
  kill(relay, SIGKILL);
  waitpid(relay, nullptr, 0);
  close(relay_pair[0]);

  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double c0 = cpu_seconds(paneld);
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(idle_s));
  const double c1 = cpu_seconds(paneld);
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  std::fprintf(out, "service_idle seconds=%d cpu_pct=%.3f\n", idle_s, 100.0 * (c1 - c0) / wall);
  close(fd);
  close(lircd_fd);
  kill(paneld, SIGTERM);
  int status = 0;
  waitpid(paneld, &status, 0);
  return service_wrong == 0 && relay_wrong == 0 && lircd_wrong == 0 ? 0 : 1;
}
