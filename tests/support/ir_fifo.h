// A FIFO that plays the infrared receiver driver: the test writes 4-byte
// key records, the library reads them as from "/dev/ir".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IrFifo {
 public:
  // Creates the FIFO, opens its write side, and points FRONT_IR_DEVICE at it.
  IrFifo();
  ~IrFifo();
  IrFifo(const IrFifo &) = delete;
  IrFifo &operator=(const IrFifo &) = delete;

  const std::string &path() const { return path_; }
  // A record: magic 0x5FCE little-endian, raw code (0xFF: released), unused byte.
  void send_record(uint8_t raw, uint16_t magic = 0x5FCE);
  void send(const std::vector<uint8_t> &bytes);

 private:
  std::string dir_;
  std::string path_;
  int fd_ = -1;
};
