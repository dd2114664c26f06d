// Shared set-up of the front-link tests: a line opened the library's own way,
// or a bare descriptor handed to the writers.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "link/link.h"
#include "pty_peer.h"

namespace link_test {

// Opens the peer's line as init_front would for a board of this kind, without
// the start-up sequence: model 1, the standard path, the peer's slave.
inline int open_line(PtyPeer &peer, int stb) {
  finfo.model = 1;
  finfo.stb = static_cast<uint8_t>(stb);
  finfo.path = serial_device_path;
  open_path = peer.slave_path().c_str();
  return frontdev_open();
}

// Hands a descriptor to the writers for a board of this kind, bypassing open.
inline void use_descriptor(int stb, int fd) {
  finfo.stb = static_cast<uint8_t>(stb);
  front_fd = fd;
}

// The pty delivers in the background; a short settle for "nothing arrived".
inline void settle(std::chrono::milliseconds wait = std::chrono::milliseconds(60)) {
  std::this_thread::sleep_for(wait);
}

inline bool same_file(int fd, const std::string &path) {
  struct stat a {
  }, b{};
  if (fstat(fd, &a) != 0 || stat(path.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace link_test
