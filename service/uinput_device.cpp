// The device is set up with the older write of uinput_user_dev, which every
// kernel with uinput takes (UI_DEV_SETUP needs 4.5). No EV_REP: the kernel's
// own autorepeat would repeat a key the board never said was held.
#include "service/uinput_device.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "front_panel.h"
#include "service/key_names_linux.h"
#include "service/say.h"

namespace paneld {

namespace {

constexpr char kUinputPath[] = "/dev/uinput";
// A virtual device of the host, with numbers of our own.
constexpr unsigned short kVendor = 0x0001, kProduct = 0x0001, kDeviceVersion = 1;

int device = -1;

bool declare_keys(int fd) {
  if (ioctl(fd, UI_SET_EVBIT, EV_KEY) != 0) return false;
  for (const bool remote : {true, false}) {
    BoardKey keys[kBoardKeysMax];
    const size_t n = board_keys(remote, keys);
    for (size_t i = 0; i < n; ++i)
      if (ioctl(fd, UI_SET_KEYBIT, keys[i].key->number) != 0) return false;
  }
  return true;
}

bool describe(int fd) {
  uinput_user_dev dev{};
  std::snprintf(dev.name, sizeof dev.name, "Front panel kind %d", finfo.stb);
  dev.id.bustype = BUS_VIRTUAL;
  dev.id.vendor = kVendor;
  dev.id.product = kProduct;
  dev.id.version = kDeviceVersion;
  return write(fd, &dev, sizeof dev) == static_cast<ssize_t>(sizeof dev);
}

bool send_event(unsigned short type, unsigned short code, int value) {
  input_event e{};
  e.type = type;
  e.code = code;
  e.value = value;
  return write(device, &e, sizeof e) == static_cast<ssize_t>(sizeof e);
}

}  // namespace

bool open_uinput() {
  const int fd = open(kUinputPath, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    say("%s: %s; no input device, the other paths go on", kUinputPath, std::strerror(errno));
    return false;
  }
  if (!declare_keys(fd) || !describe(fd) || ioctl(fd, UI_DEV_CREATE) != 0) {
    say("%s: the input device could not be made: %s", kUinputPath, std::strerror(errno));
    close(fd);
    return false;
  }
  device = fd;
  return true;
}

bool uinput_open() { return device >= 0; }

void uinput_key(unsigned short number, int value) {
  if (device < 0) return;
  send_event(EV_KEY, number, value);
  send_event(EV_SYN, SYN_REPORT, 0);
}

void close_uinput() {
  if (device < 0) return;
  ioctl(device, UI_DEV_DESTROY);
  close(device);
  device = -1;
}

}  // namespace paneld
