// The receive buffer: bytes read from the serial line that the key frame
// parsers have not consumed yet. Every reader appends through one rule
// (what fits is taken, the rest is the caller's), the parsers remove from
// the front.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr int kRecvBufSize = 32;

extern uint8_t gKbdBuf[kRecvBufSize];  // received bytes not yet parsed, oldest first
extern int32_t gKbdLen;                // bytes held in gKbdBuf, 0 to 32

// Appends as many of the bytes as fit and returns how many that was.
size_t append_received(std::span<const uint8_t> bytes);
// Removes count bytes from the front.
void drop_received(int count);
void clear_received();
// The bytes held, oldest first. gKbdLen is a plain global: a count set out
// of range must not make the buffer reach outside its storage.
inline std::span<const uint8_t> received_bytes() {
  const int32_t n = gKbdLen < 0 ? 0 : gKbdLen > kRecvBufSize ? kRecvBufSize : gKbdLen;
  return {gKbdBuf, static_cast<size_t>(n)};
}
inline size_t received_room() { return kRecvBufSize - received_bytes().size(); }
