/*
 * Keeps the received bytes packed at the start of one fixed buffer: new bytes are copied in behind
 * those held, and dropping the oldest moves the rest down.
 */
#include "link/received.h"

#include <cstring>

uint8_t gKbdBuf[kRecvBufSize];
int32_t gKbdLen;

namespace {

size_t held() { return received_bytes().size(); }

}  // namespace

size_t append_received(std::span<const uint8_t> bytes) {
  // What does not fit is left out; the result tells how many were taken.
  const size_t n = bytes.size() < received_room() ? bytes.size() : received_room();
  if (n == 0) return 0;
  std::memcpy(gKbdBuf + held(), bytes.data(), n);
  gKbdLen = static_cast<int32_t>(held() + n);
  return n;
}

void drop_received(int count) {
  if (count <= 0) return;
  const size_t have = held();
  if (static_cast<size_t>(count) >= have) {
    gKbdLen = 0;
    return;
  }
  const size_t left = have - static_cast<size_t>(count);
  std::memmove(gKbdBuf, gKbdBuf + count, left);
  gKbdLen = static_cast<int32_t>(left);
}

void clear_received() {
  std::memset(gKbdBuf, 0, sizeof gKbdBuf);
  gKbdLen = 0;
}
