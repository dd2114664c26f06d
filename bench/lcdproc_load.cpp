// front_paneld against a hostile LCDproc client, from outside, on a pty
// playing kind 7: a competing `front_ctl state` (the program, from its start
// to its exit) and a key's latency from the line to a `keys on` subscriber,
// first with no LCDproc client; then with one ordinary scroller stepping
// every frame (a text frame on the line every 1/8 s, what any scrolling
// screen costs); then with a client holding the largest widgets its quota
// allows on its showing screen: WIDGETS marquee scrollers (32, the quota, by
// default; 0 leaves the phase out) as wide as any number, at the fastest
// speed, with the longest text, stepping every frame.
// Usage: lcdproc_load PANELD CTL [SAMPLES] [PRESSES] [WIDGETS]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/key_rounds.h"
#include "bench/pty_controller.h"
#include "front_test.h"

namespace {

using namespace bench;
using namespace std::chrono_literals;

constexpr int kCodes = 0x38;

// Raw codes 0 to 0x37 in turn, skipping the two whose name is "NONE" (254).
uint8_t raw_for(int i) {
  int raw = i % kCodes;
  if (key_names[raw].code == kNoKey) ++raw;
  return static_cast<uint8_t>(raw);
}

int code_for(int i) { return key_names[raw_for(i)].code; }

int connect_tcp(int port) {
  for (int tries = 0; tries < 500; ++tries) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) return fd;
    close(fd);
    std::this_thread::sleep_for(20ms);
  }
  return -1;
}

int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// `front_ctl --socket PATH state`, its output dropped: ms from spawn to exit.
double state_ms(const char *ctl, const std::string &socket_path) {
  std::vector<std::string> words{ctl, "--socket", socket_path, "state"};
  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto t0 = Clock::now();
  pid_t pid = -1;
  if (posix_spawn(&pid, ctl, &actions, nullptr, argv.data(), environ) != 0) return -1;
  waitpid(pid, nullptr, 0);
  posix_spawn_file_actions_destroy(&actions);
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void report_state(const char *name, const std::vector<double> &ms) {
  std::printf("%s samples=%zu median_ms=%.2f p99_ms=%.2f max_ms=%.2f\n", name, ms.size(),
              percentile(ms, 0.5), percentile(ms, 0.99), *std::max_element(ms.begin(), ms.end()));
  std::fflush(stdout);
}

// Both measures, the states spread between key rounds.
void measure_both(const char *phase, PtyController &controller, const char *ctl,
                  const std::string &socket_path, int keys_fd, int samples, int presses) {
  std::vector<double> states, keys;
  std::string buffer;
  int wrong = 0;
  constexpr int kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    for (int i = 0; i < samples / kRounds; ++i) states.push_back(state_ms(ctl, socket_path));
    drain(keys_fd, buffer);
    append(keys, measure(
                     controller.master(), presses / kRounds, raw_for, code_for,
                     [&] { return service_key(keys_fd, buffer); }, wrong));
  }
  report_state((std::string(phase) + "_front_ctl_state").c_str(), states);
  report(stdout, (std::string(phase) + "_key_to_subscriber").c_str(), keys, wrong);
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: lcdproc_load PANELD CTL [SAMPLES] [PRESSES] [WIDGETS]\n");
    return 2;
  }
  const int samples = argc > 3 ? std::atoi(argv[3]) : 500;
  const int presses = argc > 4 ? std::atoi(argv[4]) : 500;
  const int widgets = argc > 5 ? std::atoi(argv[5]) : 32;
  PtyController controller;
  controller.answer_commands();
  const std::string socket_path = "/tmp/lcdproc_load." + std::to_string(getpid()) + ".sock";
  const int port = free_port();
  const std::string lcdproc_port = std::to_string(port);
  const pid_t paneld = fork();
  if (paneld == 0) {
    execl(argv[1], argv[1], "-m", "ZB50", "--socket", socket_path.c_str(), "--lcdproc",
          lcdproc_port.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  const int keys_fd = connect_to(socket_path);
  if (keys_fd < 0) return 1;
  const char subscribe[] = "keys on\n";
  char ok[8];
  if (write(keys_fd, subscribe, sizeof subscribe - 1) < 0 || read(keys_fd, ok, 3) != 3) return 1;

  measure_both("alone", controller, argv[2], socket_path, keys_fd, samples, presses);

  std::string ordinary =
      "hello\nscreen_add s\nwidget_add s w scroller\nwidget_set s w 1 1 11 1 m 1 "
      "{abcdefghijklmnopqrstuvwxyz}\n";
  std::string hostile = "hello\nscreen_add s\nscreen_set s -priority alert\n";
  const std::string text(127, 'x');
  for (int i = 0; i < widgets; ++i) {
    const std::string id = "w" + std::to_string(i);
    hostile += "widget_add s " + id + " scroller\nwidget_set s " + id +
               " 1 1 2147483647 1 m -2147483648 {" + text + "}\n";
  }
  const std::pair<const char *, const std::string *> phases[] = {{"scrolling", &ordinary},
                                                                 {"held", &hostile}};
  for (const auto &[phase, session] : phases) {
    if (session == &hostile && widgets == 0) break;
    const int lcd = connect_tcp(port);
    if (lcd < 0) return 1;
    if (write(lcd, session->data(), session->size()) != static_cast<ssize_t>(session->size()))
      return 1;
    // Its replies read as they come, as a client that keeps up does.
    std::atomic<bool> done{false};
    std::thread reader([&] {
      char chunk[4096];
      while (!done.load()) {
        pollfd p{lcd, POLLIN, 0};
        if (poll(&p, 1, 50) > 0 && read(lcd, chunk, sizeof chunk) <= 0) return;
      }
    });
    std::this_thread::sleep_for(1s);
    measure_both(phase, controller, argv[2], socket_path, keys_fd, samples, presses);
    done.store(true);
    reader.join();
    close(lcd);
  }
  std::printf("held widgets=%d\n", widgets);
  close(keys_fd);
  kill(paneld, SIGTERM);
  waitpid(paneld, nullptr, 0);
  return 0;
}
