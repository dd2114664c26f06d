/*
 * Creates a named pipe in its own temporary folder, publishes its path through the environment,
 * and keeps one descriptor open for send_record() and send() until destruction.
 */
#include "ir_fifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

IrFifo::IrFifo() {
  char dir[] = "/tmp/front_ir_XXXXXX";
  if (!mkdtemp(dir)) throw std::runtime_error("mkdtemp");
  dir_ = dir;
  path_ = dir_ + "/ir";
  if (mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
  // Read-write, so that neither this open nor the library's read-only open waits.
  fd_ = open(path_.c_str(), O_RDWR);
  if (fd_ < 0) throw std::runtime_error("open fifo");
  setenv("FRONT_IR_DEVICE", path_.c_str(), 1);
}

IrFifo::~IrFifo() {
  if (fd_ >= 0) close(fd_);
  // rmdir takes only an empty folder, so the FIFO goes first.
  unlink(path_.c_str());
  rmdir(dir_.c_str());
  unsetenv("FRONT_IR_DEVICE");
}

void IrFifo::send_record(uint8_t raw, uint16_t magic) {
  // Low byte first: raw 0x12 with the default magic goes out as CE 5F 12 00.
  send({static_cast<uint8_t>(magic & 0xFF), static_cast<uint8_t>(magic >> 8), raw, 0x00});
}

void IrFifo::send(const std::vector<uint8_t> &bytes) {
  if (write(fd_, bytes.data(), bytes.size()) < 0) perror("ir fifo write");
}
