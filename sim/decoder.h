// The lab's wire decoder: every frame of a capture with its meaning and its
// checksum verdict, and the bytes that start no frame.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "board.h"
#include "bytes.h"
#include "frames.h"

namespace sim {

// A capture is raw bytes, or hex text ("AA 20 11 ...", '#' comments allowed).
// Hex text with a word that is no byte is refused, with its line named in
// `error`, rather than decoded as the raw bytes of its characters.
std::optional<Bytes> read_capture_bytes(const std::string &content, std::string &error);
// The meaning of one scanned item in the given direction.
std::string meaning_of(const Board &board, Direction dir, const Frame &frame);
// Prints one line per item and a summary; returns the number of bad items
// (bad checksums, junk and truncated frames).
int decode_capture(const Board &board, Direction dir, const Bytes &stream, std::ostream &out);

}  // namespace sim
