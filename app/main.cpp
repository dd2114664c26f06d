// front_test -p PROTOCOL -m MODEL: starts the panel, tests the display and
// the LEDs, then echoes every key forever.
#include <cstdio>

#include "front_test.h"

int main(int argc, char *argv[]) {
  // Line by line, so that a console behind a pipe sees each key as it comes.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  run_command_line(argc, argv);
  self_test();
  key_loop();
}
