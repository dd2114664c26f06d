// Finding frames in a byte stream, in either direction and any dialect:
// find a head, wait for the whole frame, check it, hand it out.
#pragma once

#include <cstddef>
#include <vector>

#include "board.h"
#include "bytes.h"

namespace sim {

enum class Verdict {
  Ok,         // a whole frame whose checksum holds
  BadCheck,   // a whole frame whose checksum does not hold
  Junk,       // bytes that start no frame
  Filler,     // bytes the box's parsers skip without a word (06, 15, 6E)
  Truncated,  // the start of a frame whose end never came
};

struct Frame {
  size_t offset = 0;  // position of the first byte in the whole stream
  Bytes bytes;
  Verdict verdict = Verdict::Ok;
  uint8_t expected = 0;  // the check byte that was due, for BadCheck
};

const char *verdict_name(Verdict v);

// The check byte a whole frame must end with, by dialect and direction.
uint8_t expected_check(const Board &board, Direction dir, const Bytes &frame);
uint8_t expected_check(const Board &board, Direction dir, const uint8_t *frame, size_t n);

class FrameScanner {
 public:
  FrameScanner(const Board &board, Direction dir) : board_(board), dir_(dir) {}

  void feed(const uint8_t *data, size_t size);
  // Takes out everything decided so far. A frame still incomplete stays,
  // unless `flush`: then it is given up as junk or as a truncated frame.
  std::vector<Frame> take(bool flush = false);
  size_t pending() const { return buf_.size() - start_; }

 private:
  enum class Head { NotHead, NeedMore, Frame };
  struct HeadInfo {
    Head head;
    size_t length;
  };
  HeadInfo head_at(size_t i) const;
  bool valid_frame_at(size_t i) const;
  size_t next_valid_frame(size_t from, size_t to) const;
  void emit_junk(std::vector<Frame> &out, size_t count);
  void emit(std::vector<Frame> &out, size_t count, Verdict v, uint8_t expected = 0);
  bool is_filler(uint8_t b) const;

  Board board_;
  Direction dir_;
  // Bytes before start_ are decided; they are dropped once per take, so
  // that a long capture is scanned in one pass.
  Bytes buf_;
  size_t start_ = 0;
  size_t consumed_ = 0;
};

// Every frame of a whole capture.
std::vector<Frame> scan_all(const Board &board, Direction dir, const Bytes &stream);

}  // namespace sim
