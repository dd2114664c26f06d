// MainGetKey and the key take on the serial line: whole reads dispatched by
// their first byte, key data through the receive buffer and the board's parser.
//
// Input: one byte choosing the board (bit 7: take keys with
// frontpanel_take_key instead of MainGetKey), then reads, each a header byte (bits
// 0-4: length - 1) and its bytes. Each read reaches the library whole, as one
// read of the line. A header with bit 6 set builds key frames instead (bits
// 0-2: count - 1) from the raw codes that follow; sent in one read into an
// empty buffer, each must come back exactly once, in order. Afterwards every
// board with a key parser must decode a valid key again.
#include <unistd.h>

#include "harness.h"
#include "keys/keys.h"
#include "link/link.h"

namespace {

struct Board {
  uint8_t stb;
  uint8_t model;
};

// Kinds 5 and 6 reach the serial line only with front model 2.
constexpr Board kBoards[] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {7, 1}, {8, 1}, {1, 2},
                             {2, 2}, {3, 2}, {4, 2}, {7, 2}, {8, 2}, {5, 2}, {6, 2}};

constexpr uint8_t kLengthBits = 0x1F;
constexpr uint8_t kBuiltFrames = 0x40;
constexpr uint8_t kBuiltCountBits = 0x07;
constexpr uint8_t kModeReport = 0x12;
constexpr uint8_t kFirstReply = 0x10;
constexpr uint8_t kLastReply = 0x14;

bool packs_event(uint8_t stb) { return stb == 7 || stb == 8; }

// MainGetKey waits for the line, the take does not: both must give the same.
int (*get_key)() = MainGetKey;
constexpr uint8_t kUseTake = 0x80;

// The result carries the code of current_key; kinds 7 and 8 an event kind too.
int result_of_delivered(int result) {
  return packs_event(finfo.stb) ? (result & 0xFF00) | current_key : current_key;
}

// Events already queued are handed over without reading the line.
void take_queued() {
  for (int bound = static_cast<int>(kKeyQueueSize); queued_key_events() > 0; --bound) {
    FUZZ_CHECK(bound > 0, "the queue does not empty (%d events)", queued_key_events());
    const int result = get_key();
    FUZZ_CHECK(result == result_of_delivered(result), "result %#x", result);
  }
}

bool is_key_head(uint8_t stb, uint8_t head) {
  switch (stb) {
    case 1:
    case 2:
    case 8: return head == 0xAA || head == 0x11;
    default: return head == 0x11;
  }
}

// What the head of a read into an empty buffer says about its first key; -1
// when the parser decides. A mode report (A3, A4) is said and posted where it
// stands: by the plain dialects when its length byte is 4 and four bytes
// are in; by a board without a parser by the read's first byte. Kind 7 alone
// drops a read that begins with no head it knows.
int key_named_by(std::span<const uint8_t> read_bytes, Dialect d) {
  const uint8_t head = read_bytes[0];
  const uint8_t length = read_bytes.size() > 1 ? read_bytes[1] : 0;
  const uint8_t status = read_bytes.size() > 2 ? read_bytes[2] : 0;
  const bool mode = head == kModeReport && (status == 0xA3 || status == 0xA4);
  const int mode_key = status == 0xA3 ? kReportNormal : kReportSleep;
  switch (d) {
    case Dialect::Sync: return -1;
    case Dialect::Stb34: return mode && length == 4 && read_bytes.size() >= 4 ? mode_key : -1;
    case Dialect::Stb7:
      if (mode && length == 4 && read_bytes.size() >= 4) return mode_key;
      return head >= kFirstReply && head <= kLastReply ? -1 : kNoKey;
    case Dialect::None:
      if (mode) return mode_key;
      return is_key_head(finfo.stb, head) || (head >= kFirstReply && head <= kLastReply) ? -1
                                                                                         : kNoKey;
  }
  return -1;
}

int poll(std::span<const uint8_t> read_bytes, Dialect d) {
  take_queued();
  const bool empty_buffer = gKbdLen == 0;
  wire_send(read_bytes);
  const int result = get_key();
  FUZZ_CHECK(wire_unread() == 0, "a key call left %zu bytes of one read on the line",
             wire_unread());
  FUZZ_CHECK(current_key == (result & 0xFF), "stb %d: result %#x, current_key %d", finfo.stb,
             result, current_key);
  const int named = empty_buffer ? key_named_by(read_bytes, d) : -1;
  if (named >= 0)
    FUZZ_CHECK(current_key == named, "read starting %02x gave key %d, want %d", read_bytes[0],
               current_key, named);
  FUZZ_CHECK(key_ready == (queued_key_events() > 0 ? 1 : 0), "key_ready %d with %d queued",
             key_ready, queued_key_events());
  // After the last append the parser ran: at most an incomplete frame stays.
  check_buffer(d, d == Dialect::None ? kRecvBufSize : kRecvBufSize - 1);
  wire_collect();
  return result;
}

// Key frames built from the input, sent in one read into an empty buffer,
// come back exactly once each, in order, one per call.
void check_built_frames(Input &in, uint8_t header, Dialect d) {
  take_queued();
  if (gKbdLen != 0) return;
  const BuiltFrames built = build_key_frames(in, (header & kBuiltCountBits) + 1);
  if (built.frames.empty()) return;
  int result = poll(built.bytes, d);
  for (size_t i = 0; i < built.frames.size(); ++i) {
    if (i > 0) result = get_key();
    const ValidFrame &f = built.frames[i];
    const int want = packs_event(finfo.stb) ? (f.event << 8) | f.key : f.key;
    FUZZ_CHECK(result == want, "stb %d model %d: built frame %zu of %zu gave %#x, want %#x",
               finfo.stb, finfo.model, i + 1, built.frames.size(), result, want);
  }
  FUZZ_CHECK(queued_key_events() == 0, "stb %d model %d: %d events more than frames built",
             finfo.stb, finfo.model, queued_key_events());
}

// Every board kind with a parser decodes a valid key again after whatever
// came before.
void check_resync(const Board &board, Dialect d) {
  if (d == Dialect::None) return;
  const ValidFrame valid = valid_frame(board.stb, board.model);
  const Bytes read_bytes = valid.frame;
  const int reads = frames_to_resync(d, read_bytes.size()) + 1;
  int result = 0;
  for (int i = 0; i < reads; ++i) result = poll(read_bytes, d);
  const int want = packs_event(board.stb) ? (valid.event << 8) | valid.key : valid.key;
  FUZZ_CHECK(result == want && gKbdLen == 0,
             "stb %d model %d: after %d valid reads the result is %#x with %d bytes held, want %#x",
             board.stb, board.model, reads, result, gKbdLen, want);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  harness_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Input in(data, size);
  const uint8_t choice = in.byte();
  const Board board = kBoards[(choice & ~kUseTake) % std::size(kBoards)];
  get_key = (choice & kUseTake) != 0 ? frontpanel_take_key : MainGetKey;
  select_board(board.stb, board.model);
  const Dialect d = dialect_of(board.stb);

  while (!in.empty()) {
    const uint8_t header = in.byte();
    if (header & kBuiltFrames) {
      check_built_frames(in, header, d);
      continue;
    }
    const auto read_bytes = in.take((header & kLengthBits) + 1u);
    // An empty line would cost MainGetKey its whole 20 ms wait.
    if (read_bytes.empty()) break;
    poll(read_bytes, d);
  }
  check_resync(board, d);
  return 0;
}
