/*
 * Cuts a byte stream into frames and the stretches between them. feed appends to a buffer; take
 * repeatedly asks head_at what starts at the first undecided byte, compares the last byte of a
 * whole frame with expected_check, and passes the decision to emit, which moves past those bytes.
 * Each byte taken lands in exactly one item, in stream order. When a candidate fails, a valid
 * frame is searched for behind its first byte, so that a stray head byte need not swallow a real
 * frame. The last take of a stream needs `flush`, or an unfinished tail stays in the buffer.
 */
#include "frames.h"

#include <algorithm>

#include "wire.h"

namespace sim {

namespace {

// Lengths of the plain commands the box sends; 0 for the text frame, whose
// length follows its text.
struct PlainHead {
  uint8_t command;
  // Whole frame, counting the head, the length byte and the check byte.
  int length;
};

constexpr PlainHead kPlainCommands[] = {
    {wire::kClock34, 9},   {wire::kText4, 7},  {wire::kPower34, 4}, {wire::kIndicators, 4},
    {wire::kPower7, 4},    {wire::kClock7, 9}, {wire::kDisplay, 5}, {wire::kText, 0},
    {wire::kLed, 4},       {wire::kMute, 4},   {wire::kVersion, 3}, {wire::kDevices, 3},
    {wire::kIconSpeed, 4}, {wire::kCgRam, 9},  {wire::kFan, 4},
};

// Frames the kind-7 controller sends; 0: identity and device reports, whose
// length the box does not check.
constexpr PlainHead kPlainReports7[] = {
    {wire::kAck, 4},      {wire::kKey7, 5},         {wire::kMode7, 4},
    {wire::kIdentity, 0}, {wire::kDeviceReport, 0},
};

constexpr int kReportMinLength = 4;
constexpr int kRecvBuffer = 32;

bool length_fits(const PlainHead &h, int length, int variable_min, int variable_max) {
  if (h.length != 0) return length == h.length;
  return length >= variable_min && length <= variable_max;
}

}  // namespace

const char *verdict_name(Verdict v) {
  switch (v) {
    case Verdict::Ok: return "ok";
    case Verdict::BadCheck: return "BAD CHECKSUM";
    case Verdict::Junk: return "junk";
    case Verdict::Filler: return "filler";
    case Verdict::Truncated: return "truncated";
  }
  return "?";
}

uint8_t expected_check(const Board &board, Direction dir, const Bytes &frame) {
  return expected_check(board, dir, frame.data(), frame.size());
}

uint8_t expected_check(const Board &board, Direction dir, const uint8_t *frame, size_t n) {
  if (n < 2) return 0;
  switch (board.dialect()) {
    // Leaves out the first byte and the check byte: in a 5-byte frame the XOR runs over the three
    // between.
    case Dialect::Sync: return xor_of(frame + 1, n - 2);
    case Dialect::Plain34: {
      // The box's writer fills the checksum only on these lengths, and its
      // parser checks the sum only on 4, 5 and 7: elsewhere the byte is 0.
      bool summed = dir == Direction::ToPanel ? (n == 4 || n == 7 || n == 8 || n == 9)
                                              : (n == 4 || n == 5 || n == 7);
      return summed ? sum_of(frame, n - 1) : 0;
    }
    // The sample frame in event_log.h shows the sum: the 13 bytes before EC add up to 0x2EC, and
    // the low byte is the check.
    default: return sum_of(frame, n - 1);
  }
}

bool FrameScanner::is_filler(uint8_t b) const {
  if (board_.dialect() != Dialect::Sync || dir_ != Direction::FromPanel) return false;
  return std::find(std::begin(wire::kFillers), std::end(wire::kFillers), b) !=
         std::end(wire::kFillers);
}

// `offset` counts from start_, not from the front of buf_. NeedMore means the bytes so far fit a
// head but do not settle the length. A length returned with Frame is at least 3, so take always
// advances and `length - 1` cannot wrap.
FrameScanner::HeadInfo FrameScanner::head_at(size_t offset) const {
  const size_t i = start_ + offset;
  const size_t avail = buf_.size() - i;
  const uint8_t b0 = buf_[i];
  switch (board_.dialect()) {
    case Dialect::Sync: {
      if (b0 != wire::kSync) return {Head::NotHead, 0};
      if (avail < 2) return {Head::NeedMore, 0};
      uint8_t marker = dir_ == Direction::ToPanel ? wire::kSyncToPanel : wire::kSyncFromPanel;
      if (buf_[i + 1] != marker) return {Head::NotHead, 0};
      if (avail < 3) return {Head::NeedMore, 0};
      // The low nibble leaves out four bytes of the frame, so they are added: a third byte of 0x11
      // has nibble 1 and announces 5 bytes in all.
      return {Head::Frame, static_cast<size_t>((buf_[i + 2] & 0x0F) + 4)};
    }
    case Dialect::Plain7:
    case Dialect::Plain34: {
      const PlainHead *table = kPlainCommands;
      size_t count = std::size(kPlainCommands);
      int vmin = 3, vmax = wire::kPlainMax;
      if (dir_ == Direction::FromPanel && board_.dialect() == Dialect::Plain7) {
        table = kPlainReports7;
        count = std::size(kPlainReports7);
        vmin = kReportMinLength;
        vmax = wire::kReplyMax;
      }
      if (dir_ == Direction::FromPanel && board_.dialect() == Dialect::Plain34) {
        // Kinds 3, 4: acknowledgement, key frame (at least min_frame bytes), power report.
        static constexpr PlainHead kReports34[] = {
            {wire::kAck, 4}, {wire::kMode7, 0}, {wire::kIdentity, 4}};
        table = kReports34;
        count = std::size(kReports34);
        // Matters to the kMode7 row alone, the one here without a fixed length.
        vmin = board_.model == 2 ? 4 : 5;
        vmax = kRecvBuffer;
      }
      const PlainHead *h = nullptr;
      for (size_t k = 0; k < count; ++k)
        if (table[k].command == b0) h = &table[k];
      if (h == nullptr) return {Head::NotHead, 0};
      if (avail < 2) return {Head::NeedMore, 0};
      // The second byte gives the length of the whole frame; a value that does not suit the head
      // byte means no frame starts here.
      int length = buf_[i + 1];
      if (!length_fits(*h, length, vmin, vmax)) return {Head::NotHead, 0};
      return {Head::Frame, static_cast<size_t>(length)};
    }
    default: return {Head::NotHead, 0};
  }
}

bool FrameScanner::valid_frame_at(size_t i) const {
  HeadInfo h = head_at(i);
  if (h.head != Head::Frame || pending() - i < h.length) return false;
  const uint8_t *frame = buf_.data() + start_ + i;
  return frame[h.length - 1] == expected_check(board_, dir_, frame, h.length);
}

size_t FrameScanner::next_valid_frame(size_t from, size_t to) const {
  for (size_t j = from; j < to && j < pending(); ++j)
    if (valid_frame_at(j)) return j;
  // 0 can stand for "none" because the callers search from 1 on.
  return 0;
}

void FrameScanner::feed(const uint8_t *data, size_t size) {
  buf_.insert(buf_.end(), data, data + size);
}

void FrameScanner::emit(std::vector<Frame> &out, size_t count, Verdict v, uint8_t expected) {
  Frame f;
  f.offset = consumed_;
  const auto first = buf_.begin() + static_cast<long>(start_);
  f.bytes.assign(first, first + static_cast<long>(count));
  f.verdict = v;
  f.expected = expected;
  // Neighbouring junk reads as one run.
  if ((v == Verdict::Junk || v == Verdict::Filler) && !out.empty() && out.back().verdict == v &&
      out.back().offset + out.back().bytes.size() == consumed_) {
    // Runs join only within one take: `out` starts empty on each call, so a run split over two
    // calls gives two items.
    out.back().bytes.insert(out.back().bytes.end(), f.bytes.begin(), f.bytes.end());
  } else {
    out.push_back(std::move(f));
  }
  start_ += count;
  consumed_ += count;
}

// Goes byte by byte, since each may be filler or junk; emit moves start_, so buf_[start_] is the
// next byte each round.
void FrameScanner::emit_junk(std::vector<Frame> &out, size_t count) {
  for (size_t k = 0; k < count; ++k)
    emit(out, 1, is_filler(buf_[start_]) ? Verdict::Filler : Verdict::Junk);
}

std::vector<Frame> FrameScanner::take(bool flush) {
  std::vector<Frame> out;
  while (pending() > 0) {
    HeadInfo h = head_at(0);
    if (h.head == Head::NotHead) {
      emit_junk(out, 1);
      continue;
    }
    if (h.head == Head::NeedMore || pending() < h.length) {
      if (!flush) break;
      // Given up: a real frame further on means this head was only junk.
      size_t j = next_valid_frame(1, pending());
      if (j != 0) {
        emit_junk(out, j);
        continue;
      }
      // No valid frame follows, so everything left becomes one item.
      emit(out, pending(), Verdict::Truncated);
      break;
    }
    const uint8_t *frame = buf_.data() + start_;
    uint8_t want = expected_check(board_, dir_, frame, h.length);
    if (frame[h.length - 1] == want) {
      emit(out, h.length, Verdict::Ok);
      continue;
    }
    // Only starts inside the failed frame are tried, but the frame found may end beyond it.
    size_t j = next_valid_frame(1, h.length);
    if (j != 0) {
      emit_junk(out, j);
      continue;
    }
    emit(out, h.length, Verdict::BadCheck, want);
  }
  // consumed_ is not reset, so offsets go on counting from the start of the stream.
  buf_.erase(buf_.begin(), buf_.begin() + static_cast<long>(start_));
  start_ = 0;
  return out;
}

std::vector<Frame> scan_all(const Board &board, Direction dir, const Bytes &stream) {
  FrameScanner scanner(board, dir);
  scanner.feed(stream.data(), stream.size());
  return scanner.take(true);
}

}  // namespace sim
