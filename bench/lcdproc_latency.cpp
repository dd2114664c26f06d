// front_paneld's LCDproc side from outside, on a pty playing kind 7: an
// LCDproc client's widget_set until its text frame is on the wire, against a
// native client's text request in the same run, taking turns; then the
// service's wake-ups with an LCDproc client connected and nothing moving, and
// with a scroller showing, against the scroller's steps on the wire.
// Usage: lcdproc_latency PANELD [SAMPLES] [IDLE_SECONDS]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/pty_controller.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr uint8_t kTextCommand = 0x24;
constexpr int kTextPositions = 11;
constexpr int kScrollerSpeed = 2;  // frames of 1/8 s a step
constexpr double kFrameS = 0.125;

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

int connect_unix(const std::string &path) {
  for (int tries = 0; tries < 500; ++tries) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) return fd;
    close(fd);
    std::this_thread::sleep_for(20ms);
  }
  return -1;
}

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

void send_all(int fd, const std::string &s) {
  if (write(fd, s.data(), s.size()) != static_cast<ssize_t>(s.size())) std::perror("write");
}

// Reads and drops whatever the socket holds now.
void drain(int fd) {
  char chunk[4096];
  while (recv(fd, chunk, sizeof chunk, MSG_DONTWAIT) > 0) {
  }
}

// The text of a kind-7 text frame (24 0E, eleven positions, sum), blanks trimmed.
bool text_of(const bench::Exchange &e, std::string &text) {
  if (e.command.size() != 3 + kTextPositions || e.command[0] != kTextCommand) return false;
  text.assign(e.command.begin() + 2, e.command.begin() + 2 + kTextPositions);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return true;
}

// Waits until a text frame showing `want` has reached the controller.
bool wait_for_frame(bench::PtyController &c, const std::string &want, Clock::time_point &at) {
  const auto until = Clock::now() + 5s;
  while (Clock::now() < until) {
    for (const bench::Exchange &e : c.exchanges()) {
      std::string text;
      if (text_of(e, text) && text == want) {
        at = Clock::now();
        return true;
      }
    }
    std::this_thread::sleep_for(20us);
  }
  return false;
}

long voluntary_switches(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atol(line.c_str() + 24);
  return -1;
}

int text_frames(bench::PtyController &c) {
  int n = 0;
  for (const bench::Exchange &e : c.exchanges())
    n += !e.command.empty() && e.command[0] == kTextCommand ? 1 : 0;
  return n;
}

void report(FILE *out, const char *name, const std::vector<double> &us, int missed) {
  std::fprintf(out, "%s samples=%zu missed=%d median_us=%.1f p99_us=%.1f\n", name, us.size(),
               missed, percentile(us, 0.5), percentile(us, 0.99));
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lcdproc_latency PANELD [SAMPLES] [IDLE_SECONDS]\n");
    return 2;
  }
  const int samples = argc > 2 ? std::atoi(argv[2]) : 500;
  const int idle_s = argc > 3 ? std::atoi(argv[3]) : 10;
  FILE *out = stdout;
  bench::PtyController controller;
  controller.answer_commands();
  const std::string socket_path = "/tmp/lcdproc_latency." + std::to_string(getpid()) + ".sock";
  const int port = free_port();
  const std::string lcdproc_port = std::to_string(port);
  const pid_t paneld = fork();
  if (paneld == 0) {
    execl(argv[1], argv[1], "-m", "ZB50", "--socket", socket_path.c_str(), "--lcdproc",
          lcdproc_port.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  const int native = connect_unix(socket_path);
  const int lcd = connect_tcp(port);
  if (native < 0 || lcd < 0) return 1;
  send_all(lcd, "hello\nscreen_add s\nwidget_add s w string\n");
  std::this_thread::sleep_for(500ms);
  drain(lcd);

  // Turns: an LCDproc widget_set (the native text cleared, not timed), then
  // a native text above it, each until its frame is on the wire.
  std::vector<double> lcd_us, native_us;
  int missed = 0;
  for (int i = 0; i < samples; ++i) {
    char text[16];
    Clock::time_point at;
    std::snprintf(text, sizeof text, "L%05d", i);
    controller.forget();
    auto t0 = Clock::now();
    send_all(lcd, std::string("widget_set s w 1 1 ") + text + "\n");
    if (wait_for_frame(controller, text, at))
      lcd_us.push_back(std::chrono::duration<double, std::micro>(at - t0).count());
    else
      ++missed;
    std::snprintf(text, sizeof text, "N%05d", i);
    controller.forget();
    t0 = Clock::now();
    send_all(native, std::string("text \"") + text + "\" 100\n");
    if (wait_for_frame(controller, text, at))
      native_us.push_back(std::chrono::duration<double, std::micro>(at - t0).count());
    else
      ++missed;
    send_all(native, "clear\n");
    std::snprintf(text, sizeof text, "L%05d", i);
    wait_for_frame(controller, text, at);
    drain(lcd);
    drain(native);
  }
  report(out, "lcdproc_widget_set", lcd_us, missed);
  report(out, "native_text", native_us, missed);

  // Nothing moves: the LCDproc client's screen shows, the service sleeps.
  std::this_thread::sleep_for(1s);
  long s0 = voluntary_switches(paneld);
  std::this_thread::sleep_for(std::chrono::seconds(idle_s));
  long s1 = voluntary_switches(paneld);
  std::fprintf(out, "lcdproc_idle seconds=%d wakeups=%ld per_second=%.2f\n", idle_s, s1 - s0,
               static_cast<double>(s1 - s0) / idle_s);

  // A scroller showing: one wake-up a step, each step one frame on the wire.
  send_all(lcd, "widget_del s w\nwidget_add s r scroller\nwidget_set s r 1 1 11 1 h " +
                    std::to_string(kScrollerSpeed) + " {abcdefghijklmnopqrstuvwxyz}\n");
  std::this_thread::sleep_for(1s);
  controller.forget();
  s0 = voluntary_switches(paneld);
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(idle_s));
  s1 = voluntary_switches(paneld);
  const int steps = text_frames(controller);
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  std::fprintf(out, "lcdproc_scroller seconds=%.1f steps=%d wakeups=%ld expected_steps=%.0f\n",
               seconds, steps, s1 - s0, seconds / (kScrollerSpeed * kFrameS));

  // What one text frame costs the service in switches, the same on every
  // path: native texts above the scroller, which then does not step.
  constexpr int kFrames = 20;
  send_all(native, "text \"ABOVE\" 200\n");
  Clock::time_point at;
  wait_for_frame(controller, "ABOVE", at);
  std::this_thread::sleep_for(500ms);
  s0 = voluntary_switches(paneld);
  for (int i = 0; i < kFrames; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "F%05d", i);
    controller.forget();
    send_all(native, std::string("text \"") + text + "\" 200\n");
    wait_for_frame(controller, text, at);
    std::this_thread::sleep_for(100ms);
  }
  s1 = voluntary_switches(paneld);
  std::fprintf(out, "text_frame_switches frames=%d switches=%ld per_frame=%.2f\n", kFrames, s1 - s0,
               static_cast<double>(s1 - s0) / kFrames);
  close(lcd);
  close(native);
  kill(paneld, SIGTERM);
  waitpid(paneld, nullptr, 0);
  return missed == 0 ? 0 : 1;
}
