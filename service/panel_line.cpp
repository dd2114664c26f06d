#include "service/panel_line.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "front_panel.h"
#include "service/log_fold.h"
#include "service/say.h"
#include "service/signals.h"

namespace paneld {

namespace {

constexpr long kRetryMs = 1000;
// Enough to empty any queue the library keeps, small enough to stay fair.
constexpr int kKeysPerTurn = 64;
// Linux's pty slaves (UNIX98_PTY_SLAVE_MAJOR and the seven after it).
constexpr unsigned kPtyMajorFirst = 136, kPtyMajorLast = 143;
constexpr size_t kPathMax = 256;

enum class Line : unsigned char { Up, Down, Gone };

Line line = Line::Down;
Millis retry_at_ms = 0;
bool known_device = false;  // the device the line was first opened on
dev_t device = 0;
char path[kPathMax] = {};

unsigned facts() { return frontpanel_board_facts(finfo.model, finfo.stb); }
bool infrared() { return (facts() & FRONTPANEL_INFRARED) != 0; }
bool hang_up_said = false;

bool start_panel(const DaemonOptions &options) {
  maxSock = -1;
  init_front(options.model, options.stb, options.skip);
  // The infrared path installs its own fatal-signal handlers; ours must win.
  install_stop_handlers();
  return frontpanel_fd() >= 0;
}

// What init_front opens: the variable's device, else the box's own.
const char *device_path() {
  const char *name = std::getenv(infrared() ? "FRONT_IR_DEVICE" : "FRONT_SERIAL_DEVICE");
  return name != nullptr && name[0] != '\0' ? name : finfo.path;
}

// The C library's major(), which it inlines only when built for speed: for
// size it is a call into the library, an import and a symbol version more.
unsigned major_of(dev_t d) {
  const auto v = static_cast<uint64_t>(d);
  return static_cast<unsigned>(((v >> 8) & 0xfff) | ((v >> 32) & ~uint64_t{0xfff}));
}

bool is_pty(dev_t d) {
  const unsigned major = major_of(d);
  return major >= kPtyMajorFirst && major <= kPtyMajorLast;
}

void remember_device() {
  struct stat st {};
  if (fstat(frontpanel_fd(), &st) != 0 || !S_ISCHR(st.st_mode)) return;
  known_device = true;
  device = st.st_rdev;
  const char *name = device_path();
  std::snprintf(path, sizeof path, "%s", name != nullptr ? name : "");
}

bool same_device(const struct stat &st) { return S_ISCHR(st.st_mode) && st.st_rdev == device; }

// The name may now be another device's (a pty handed to someone else, an
// adapter plugged in elsewhere): only the same device is the panel again.
bool name_is_the_panel() {
  if (!known_device) return true;
  struct stat st {};
  return stat(path, &st) == 0 && same_device(st);
}

bool opened_the_panel() {
  if (!known_device) return true;
  struct stat st {};
  return fstat(frontpanel_fd(), &st) == 0 && same_device(st);
}

// Where the controller answers, an open device is not yet a panel.
bool controller_answers() {
  return (facts() & FRONTPANEL_ANSWERS) == 0 || get_power_status(1) != 0;
}

void hang_up(Millis now_ms) {
  if (line != Line::Up) return;
  retry_at_ms = now_ms + kRetryMs;
  // A FIFO or the driver comes back on the same descriptor: said once until a key comes.
  if (infrared()) {
    if (!hang_up_said) say("the panel's line hung up; retrying every %ld ms", kRetryMs);
    hang_up_said = true;
    line = Line::Down;
    return;
  }
  frontdev_close();
  if (known_device && is_pty(device)) {
    say("the panel's pty hung up; its name may be another terminal's now: "
        "not opened again");
    line = Line::Gone;
    return;
  }
  say("the panel's line hung up; retrying every %ld ms", kRetryMs);
  line = Line::Down;
}

bool reopen(const DaemonOptions &options) {
  if (!name_is_the_panel()) return false;
  if (!start_panel(options)) return false;
  if (opened_the_panel() && controller_answers()) return true;
  frontdev_close();
  return false;
}

}  // namespace

bool open_panel(const DaemonOptions &options) {
  line = Line::Down;
  retry_at_ms = 0;
  if (!start_panel(options)) return false;
  remember_device();
  line = Line::Up;
  return true;
}

int panel_wait_fd() { return line == Line::Up ? frontpanel_fd() : -1; }

bool panel_up() { return line == Line::Up; }

void serve_panel(short revents, Millis now_ms, void (*deliver)(int value)) {
  if (line != Line::Up) return;
  // The infrared path gives a held key again at every call: one call a turn
  // keeps it at the library's pace.
  const int per_turn = infrared() ? 1 : kKeysPerTurn;
  for (int i = 0; i < per_turn; ++i) {
    const int value = frontpanel_take_key();
    if (value == FRONTPANEL_LINE_FAILED) return hang_up(now_ms);
    if ((value & FRONTPANEL_CODE_MASK) == FRONTPANEL_NO_KEY) break;
    hang_up_said = false;
    deliver(value);
  }
  if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hang_up(now_ms);
}

int panel_timeout(Millis now_ms) {
  if (line == Line::Up) return frontpanel_timeout();
  if (line == Line::Gone) return -1;
  return poll_ms(retry_at_ms - now_ms);
}

bool retry_panel(const DaemonOptions &options, Millis now_ms) {
  if (line != Line::Down || now_ms < retry_at_ms) return false;
  retry_at_ms = now_ms + kRetryMs;
  if (infrared()) {
    line = Line::Up;
    return false;
  }
  // The library repeats its own lines on every try: they were said once.
  drain_folds(now_ms);
  fold_repeats_silently(true);
  const bool back = reopen(options);
  drain_folds(now_ms);
  fold_repeats_silently(false);
  if (!back) return false;
  if (!known_device) remember_device();
  line = Line::Up;
  forget_folds(now_ms);
  say("the panel's line is back");
  return true;
}

void close_panel() {
  if (frontpanel_fd() >= 0) frontdev_close();
  line = Line::Down;
}

}  // namespace paneld
