// The simulator's end of the wire: the master side of a pty standing in for
// the serial line, a FIFO standing in for the infrared driver, or a serial
// device that exists already (the far end of an emulator's serial port).
#pragma once

#include <memory>
#include <string>

#include "bytes.h"

namespace sim {

class Endpoint {
 public:
  // A pty (serial line) or, for the infrared kinds, a FIFO.
  static std::unique_ptr<Endpoint> open(bool infrared, std::string &error);
  // A terminal device made by someone else, served as it is: the box sets the
  // line on its own side, so nothing of its settings shows here.
  static std::unique_ptr<Endpoint> open_device(const std::string &path, std::string &error);
  ~Endpoint();
  Endpoint(const Endpoint &) = delete;
  Endpoint &operator=(const Endpoint &) = delete;

  int fd() const { return fd_; }
  // Only the serial line carries bytes back from the box.
  bool reads() const { return !infrared_; }
  const std::string &path() const { return path_; }
  const char *env_name() const { return infrared_ ? "FRONT_IR_DEVICE" : "FRONT_SERIAL_DEVICE"; }
  // The serial line's settings as the box left them: "9600 8O1 raw".
  std::string line_settings() const;
  // One write call, so that each frame begins a read on the other side.
  bool write_frame(const Bytes &bytes);

 private:
  Endpoint() = default;
  bool open_pty(std::string &error);
  bool open_fifo(std::string &error);
  bool open_existing(const std::string &path, std::string &error);

  bool infrared_ = false;
  int fd_ = -1;
  int slave_ = -1;
  std::string path_;
  std::string dir_;
};

}  // namespace sim
