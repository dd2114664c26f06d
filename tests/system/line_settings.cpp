// Prints the serial line's settings as the box's kernel keeps them after
// init_front, for the system tests in the emulated box:
//   front_line_settings KIND    ->  "9600 8O1"
// The library opens its own default device: no override may be set.
#include <termios.h>

#include <cstdio>
#include <cstdlib>

#include "front_panel.h"
#include "link/link.h"

namespace {

struct Baud {
  speed_t speed;
  int rate;
};

constexpr Baud kBauds[] = {{B1200, 1200},   {B2400, 2400},   {B4800, 4800},   {B9600, 9600},
                           {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200}};

int rate_of(speed_t speed) {
  for (const Baud &b : kBauds)
    if (b.speed == speed) return b.rate;
  return -1;
}

int data_bits(tcflag_t cflag) {
  switch (cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
  }
}

char parity(tcflag_t cflag) {
  if (!(cflag & PARENB)) return 'N';
  return (cflag & PARODD) ? 'O' : 'E';
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 2 || std::getenv("FRONT_SERIAL_DEVICE") != nullptr) {
    std::fprintf(stderr, "usage: front_line_settings KIND (with FRONT_SERIAL_DEVICE unset)\n");
    return 2;
  }
  // Skipped start-up: the settings are made by the open alone.
  init_front(1, std::atoi(argv[1]), -1);
  termios t{};
  if (front_fd < 0 || tcgetattr(front_fd, &t) != 0) {
    std::fprintf(stderr, "front_line_settings: the line is not open\n");
    return 1;
  }
  const int in = rate_of(cfgetispeed(&t)), out = rate_of(cfgetospeed(&t));
  std::printf("%d %d%c%d", out, data_bits(t.c_cflag), parity(t.c_cflag),
              (t.c_cflag & CSTOPB) ? 2 : 1);
  if (in != out) std::printf(" (input %d)", in);
  std::printf("\n");
  return 0;
}
