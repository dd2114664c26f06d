#include "parser_driver.h"

#include <unistd.h>

#include <algorithm>

#include "harness.h"
#include "keys/keys.h"
#include "link/link.h"

namespace {

constexpr uint8_t kReadLikeDevice = 0x80;
constexpr uint8_t kLengthBits = 0x1F;

constexpr uint8_t kBuiltFrames = 0x40;
constexpr uint8_t kBuiltCountBits = 0x07;

// MainGetKey takes one read of up to 32 bytes, appends what fits, lets the
// parser make room and appends the rest. (Its dispatch on the first byte is
// the serial target's business: here every read goes to the parser.)
void append_like_main_get_key() {
  uint8_t area[kRecvBufSize];
  const ssize_t n = read(front_fd, area, sizeof area);
  if (n <= 0) return;
  const std::span<const uint8_t> data(area, static_cast<size_t>(n));
  size_t used = append_received(data);
  process_kbdbuf();
  while (used < data.size()) {
    const size_t more = append_received(data.subspan(used));
    if (more == 0) break;
    used += more;
    process_kbdbuf();
  }
}

// frontdev_read takes what fits and leaves the rest on the line.
void append_like_frontdev_read() {
  const int before = gKbdLen;
  const size_t waiting = wire_unread();
  const int result = frontdev_read();
  if (waiting == 0) return;
  FUZZ_CHECK(result == 1, "frontdev_read returned %d with %zu bytes waiting", result, waiting);
  if (before < kRecvBufSize)
    FUZZ_CHECK(gKbdLen > before, "frontdev_read took nothing with room for %d",
               kRecvBufSize - before);
  else
    FUZZ_CHECK(gKbdLen == before, "frontdev_read changed a full buffer to %d", gKbdLen);
}

void parse(Dialect d) {
  process_kbdbuf();
  check_buffer(d, kRecvBufSize);
  wire_collect();  // frames the power actions wrote
}

// Feeds what is still on the line until the line is empty.
void drain(Dialect d) {
  for (size_t bound = wire_unread() + 1; wire_unread() > 0; --bound) {
    FUZZ_CHECK(bound > 0, "the receive buffer stopped taking bytes (%d held)", gKbdLen);
    append_like_frontdev_read();
    parse(d);
  }
}

// Key frames built from the input and sent in one read into an empty buffer
// give their events exactly once, in order.
void check_built_frames(Input &in, uint8_t header, Dialect d) {
  // Bytes still on the line would share the one read with the built frames.
  if (gKbdLen != 0 || wire_unread() != 0) return;
  clear_key_events();
  const BuiltFrames built = build_key_frames(in, (header & kBuiltCountBits) + 1);
  if (built.frames.empty()) return;
  wire_send(built.bytes);
  append_like_main_get_key();
  parse(d);
  for (const ValidFrame &f : built.frames) {
    const KeyEvent e = take_key_event();
    FUZZ_CHECK(e.code == f.key && e.kind == f.event,
               "stb %d model %d: built frame gave key %d event %#x, want key %d event %#x",
               finfo.stb, finfo.model, e.code, e.kind, f.key, f.event);
  }
  FUZZ_CHECK(queued_key_events() == 0, "stb %d model %d: %d events more than frames built",
             finfo.stb, finfo.model, queued_key_events());
  FUZZ_CHECK(gKbdLen == 0, "built frames left %d bytes", gKbdLen);
}

void check_resync(const Board &board, Dialect d) {
  const ValidFrame valid = valid_frame(board.stb, board.model);
  drain(d);
  const int leading = frames_to_resync(d, valid.frame.size());
  for (int i = 0; i < leading; ++i) {
    wire_send(valid.frame);
    append_like_frontdev_read();
    parse(d);
  }
  drain(d);
  FUZZ_CHECK(gKbdLen == 0, "stb %d model %d: not back in step after %d valid frames, %d bytes left",
             board.stb, board.model, leading, gKbdLen);

  clear_key_events();
  pending_key = static_cast<uint8_t>(~valid.key);
  key_event = 0;
  wire_send(valid.frame);
  append_like_frontdev_read();
  parse(d);
  FUZZ_CHECK(
      gKbdLen == 0 && key_ready == 1 && pending_key == valid.key && key_event == valid.event,
      "stb %d model %d: last valid frame gave len %d ready %d key %d event %#x, want key %d event %#x",
      board.stb, board.model, gKbdLen, key_ready, pending_key, key_event, valid.key, valid.event);
}

}  // namespace

void run_parser_input(std::span<const Board> boards, const uint8_t *data, size_t size) {
  Input in(data, size);
  const Board board = boards[in.byte() % boards.size()];
  select_board(board.stb, board.model);
  const Dialect d = dialect_of(board.stb);

  while (!in.empty()) {
    const uint8_t header = in.byte();
    if (header & kBuiltFrames) {
      check_built_frames(in, header, d);
      continue;
    }
    wire_send(in.take((header & kLengthBits) + 1u));
    if (header & kReadLikeDevice)
      append_like_frontdev_read();
    else
      append_like_main_get_key();
    parse(d);
  }
  check_resync(board, d);
}
