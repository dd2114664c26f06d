// The receive buffer and one parser dialect, fed arbitrary bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct Board {
  uint8_t stb;
  uint8_t model;
};

// Input: one byte choosing the board from `boards`, then chunks, each a
// header byte (bit 7: appended as frontdev_read appends, else as MainGetKey
// does; bits 0-4: length - 1) and its bytes. A header with bit 6 set builds
// key frames instead (bits 0-2: count - 1) from the raw codes that follow;
// appended to an empty buffer, they must give their events exactly once, in
// order. Afterwards the parser must find its way back to valid frames.
void run_parser_input(std::span<const Board> boards, const uint8_t *data, size_t size);
