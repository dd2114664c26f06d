// Board selection: the row of the kind chosen, its device opened, its
// controller brought up.
#include "front/front.h"
#include "keys/keys.h"
#include "link/board.h"
#include "link/link.h"

// A second call replaces the first device: it is closed first, its line
// given back its own settings, so that the new open saves those and not the
// raw ones, and no descriptor is left behind.
int init_front(int model, int stb, int skip_init) {
  frontdev_close();
  finfo.skip_init = static_cast<int8_t>(skip_init);
  choose_board(model, stb);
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
