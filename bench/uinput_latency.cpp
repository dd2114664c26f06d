// A key's latency through front_paneld to a reader of its input device (the
// kernel's event interface, as every program reading a keyboard has it)
// against the service's own key line, in one run on one pty (kind 7): from
// the key frame's write until the key is in hand, the two readers taking
// turns in rounds, both subscribed throughout, so the service does the same
// work in either. Needs /dev/uinput and evdev: `scripts/uinput-test --bench`
// runs it in the amd64 guest.
// Usage: uinput_latency PANELD [PRESSES]
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/key_rounds.h"
#include "bench/pty_controller.h"
#include "front_test.h"
#include "service/key_names_linux.h"

namespace {

using namespace bench;

constexpr int kCodes = 0x38;
constexpr int kRounds = 10;
constexpr char kDeviceName[] = "Front panel kind 7";

// The remote's raw codes that are a Linux key, so that the device reports
// them: kind 7 hands over the raw code, which indexes the names' table.
std::vector<uint8_t> raws_with_linux_keys() {
  std::vector<uint8_t> raws;
  for (int raw = 0; raw < kCodes; ++raw)
    if (key_names[raw].code != kNoKey && paneld::linux_key_of(key_names[raw].code, true) != nullptr)
      raws.push_back(static_cast<uint8_t>(raw));
  return raws;
}

// The event node of the service's device, once the kernel has made it.
int open_device() {
  for (int tries = 0; tries < 500; ++tries) {
    DIR *dir = opendir("/sys/class/input");
    for (dirent *e = dir != nullptr ? readdir(dir) : nullptr; e != nullptr; e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name.rfind("event", 0) != 0) continue;
      std::string device_name;
      std::getline(std::ifstream("/sys/class/input/" + name + "/device/name"), device_name);
      if (device_name != kDeviceName) continue;
      closedir(dir);
      return open(("/dev/input/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (dir != nullptr) closedir(dir);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

// The key of the next press the device reports; kNoKey after 20 ms without
// one. On kind 7 a new key's press comes after the release of the one before.
int device_key(int fd) {
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) return kNoKey;
    input_event e{};
    if (read(fd, &e, sizeof e) != static_cast<ssize_t>(sizeof e)) return kNoKey;
    if (e.type == EV_KEY && e.value == 1) return e.code;
  }
}

pid_t start_service(const char *paneld, const std::string &socket_path) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl(paneld, paneld, "-m", "ZB50", "--socket", socket_path.c_str(), "--uinput",
          static_cast<char *>(nullptr));
    _exit(127);
  }
  return pid;
}

int subscribe(const std::string &socket_path) {
  const int fd = connect_to(socket_path);
  const char request[] = "keys on\n";
  char ok[3];
  if (fd < 0 || write(fd, request, sizeof request - 1) < 0 || read(fd, ok, sizeof ok) != 3)
    return -1;
  return fd;
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: uinput_latency PANELD [PRESSES]\n");
    return 2;
  }
  const int presses = argc > 2 ? std::atoi(argv[2]) : 1000;
  FILE *out = bench::results_stream();
  if (access("/dev/uinput", W_OK) != 0) {
    std::fprintf(stderr,
                 "uinput_latency: no /dev/uinput to write; run it where there is one "
                 "(scripts/uinput-test --bench)\n");
    return 2;
  }
  PtyController controller;
  controller.answer_commands();
  const std::vector<uint8_t> raws = raws_with_linux_keys();

  const std::string socket_path = "/tmp/uinput_latency." + std::to_string(getpid()) + ".sock";
  const pid_t paneld = start_service(argv[1], socket_path);
  const int line = subscribe(socket_path);
  const int device = open_device();
  if (line < 0 || device < 0) {
    std::fprintf(stderr, "uinput_latency: %s\n", line < 0 ? "no key line" : "no input device");
    kill(paneld, SIGTERM);
    return 1;
  }

  // Counted on across rounds, so that no key is pressed twice in a row:
  // kind 7 tells that as the key held.
  int base = 0;
  const auto raw_of = [&](int i) { return raws[static_cast<size_t>(base + i) % raws.size()]; };
  const auto code_of = [&](int i) { return static_cast<int>(key_names[raw_of(i)].code); };
  const auto number_of = [&](int i) {
    return static_cast<int>(paneld::linux_key_of(code_of(i), true)->number);
  };
  std::string buffer, unused;
  std::vector<double> native, evdev;
  int native_wrong = 0, evdev_wrong = 0;
  for (int round = 0; round < kRounds; ++round) {
    const int count = presses / kRounds + (round < presses % kRounds ? 1 : 0);
    drain(line, buffer);
    append(native, measure(
                       controller.master(), count, raw_of, code_of,
                       [&] { return service_key(line, buffer); }, native_wrong));
    base += count;
    drain(device, unused);
    append(evdev, measure(
                      controller.master(), count, raw_of, number_of,
                      [&] { return device_key(device); }, evdev_wrong));
    base += count;
  }
  report(out, "key_line", native, native_wrong);
  report(out, "evdev_reader", evdev, evdev_wrong);
  const double native_median = percentile(native, 0.5);
  std::fprintf(out, "evdev_vs_key_line median_pct=%+.1f (goal: within 10)\n",
               100.0 * (percentile(evdev, 0.5) - native_median) / native_median);
  close(line);
  close(device);
  kill(paneld, SIGTERM);
  waitpid(paneld, nullptr, 0);
  return native_wrong == 0 && evdev_wrong == 0 ? 0 : 1;
}
