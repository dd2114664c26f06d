// Board selection: what init_front derives from the front model and board kind.
#include <cstdlib>

#include "keys/keys.h"
#include "link/link.h"
#include "link/report.h"

FrontInfo finfo;
const char ir_device_path[] = "/dev/ir";
const char serial_device_path[] = "/dev/ttyS1";
const char *open_path;

namespace {

inline constexpr uint8_t kMinFrameShort = 4;
inline constexpr uint8_t kMinFrameLong = 5;

void choose_device(int model, int stb) {
  switch (model) {
    case 2:
      finfo.min_frame = kMinFrameShort;
      finfo.path = serial_device_path;
      return;
    case 1:
      finfo.min_frame = kMinFrameLong;
      switch (stb) {
        case 1: case 2: case 3: case 4: case 8:
          finfo.path = serial_device_path;
          return;
        case 7:
          finfo.path = serial_device_path;
          finfo.min_frame = kMinFrameShort;
          return;
        case 5: case 6:
          finfo.path = ir_device_path;
          return;
        default:
          return;  // no device: the previous path stays
      }
    default:
      report_to(stderr, "init_front", 1254, "Unknown front model\n");
  }
}

// A lab bench or a test names another device in place of the box's own.
const char *device_override() {
  if (finfo.path == nullptr) return nullptr;
  const char *name = std::getenv(finfo.path == ir_device_path ? "FRONT_IR_DEVICE"
                                                              : "FRONT_SERIAL_DEVICE");
  return name != nullptr && name[0] != '\0' ? name : finfo.path;
}

}  // namespace

// A second call replaces the first device: it is closed first, its line
// given back its own settings, so that the new open saves those and not the
// raw ones, and no descriptor is left behind.
int init_front(int model, int stb, int skip_init) {
  frontdev_close();
  finfo.model = static_cast<uint8_t>(model);
  finfo.stb = static_cast<uint8_t>(stb);
  finfo.skip_init = static_cast<int8_t>(skip_init);
  choose_device(model, stb);
  open_path = device_override();
  init_keys();
  if (frontdev_open() < 0) {
    frontdev_close();
    return 1;
  }
  maxSock = front_fd;
  if (on_ir_path()) return 1;  // the infrared driver needs no start-up
  run_startup();
  clear_front_display();
  return 1;
}

void reset_board_state() {
  finfo = {};
  open_path = nullptr;
}
