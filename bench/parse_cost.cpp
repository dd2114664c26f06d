// Parsing cost: fills the receive buffer with whole, valid key frames of one
// dialect and runs the parser over them. Meant to run under callgrind with
// collection toggled on process_kbdbuf, so the count covers the parse alone.
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "front_panel.h"
#include "keys/keys.h"
#include "link/link.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kDefaultFrames = 6000;
constexpr uint8_t kSync = 0xAA;
constexpr uint8_t kFromPanel = 0xDF;
constexpr uint8_t kRemote = 0x01;

// Raw codes that are plain digit keys in every dialect's map.
constexpr uint8_t kRaw[] = {4, 5, 6, 7, 8, 9};

uint8_t sum(const Bytes &f) {
  uint8_t s = 0;
  for (uint8_t b : f) s = static_cast<uint8_t>(s + b);
  return s;
}

uint8_t xor_after_sync(const Bytes &f) {
  uint8_t x = 0;
  for (size_t i = 1; i < f.size(); ++i) x ^= f[i];
  return x;
}

Bytes frame(int stb, uint8_t raw) {
  Bytes f;
  switch (stb) {
    case 1:
    case 2:
      f = {kSync, kFromPanel, 0xE1, raw};
      f.push_back(xor_after_sync(f));
      return f;
    case 3:
    case 4:
      f = {0x12, 0x05, kRemote, raw};
      f.push_back(sum(f));
      return f;
    case 7:
      f = {0x11, 0x05, kRemote, raw};
      f.push_back(sum(f));
      return f;
    case 8:
      f = {kSync, kFromPanel, 0xE2, kRemote, raw};
      f.push_back(xor_after_sync(f));
      return f;
    default: return f;
  }
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: parse_cost KIND [FRAMES]\n");
    return 2;
  }
  const int stb = std::atoi(argv[1]);
  const int frames = argc > 2 ? std::atoi(argv[2]) : kDefaultFrames;
  // The line is never read: the frames go straight into the buffer. It only
  // has to be a terminal, as the library takes no other line.
  const int pty = posix_openpt(O_RDWR | O_NOCTTY);
  if (pty < 0 || grantpt(pty) != 0 || unlockpt(pty) != 0) {
    std::perror("parse_cost: pty");
    return 1;
  }
  setenv("FRONT_SERIAL_DEVICE", ptsname(pty), 1);
  init_front(1, stb, -1);

  const size_t frame_size = frame(stb, kRaw[0]).size();
  const size_t per_fill = static_cast<size_t>(kRecvBufSize) / frame_size;
  int parsed = 0;
  int posted = 0;
  while (parsed < frames) {
    size_t at = 0;
    for (size_t k = 0; k < per_fill && parsed < frames; ++k, ++parsed) {
      const Bytes f = frame(stb, kRaw[static_cast<size_t>(parsed) % std::size(kRaw)]);
      std::memcpy(gKbdBuf + at, f.data(), f.size());
      at += f.size();
    }
    gKbdLen = static_cast<int32_t>(at);
    process_kbdbuf();
    if (gKbdLen != 0) {
      std::fprintf(stderr, "parse_cost: %d bytes left unparsed\n", gKbdLen);
      return 1;
    }
    // Every frame posts its event; the queue is emptied outside the count.
    while (take_pending_key() != kNoKey) ++posted;
  }
  std::printf("parse_cost kind=%d frames=%d events=%d per_fill=%zu\n", stb, parsed, posted,
              per_fill);
  return 0;
}
