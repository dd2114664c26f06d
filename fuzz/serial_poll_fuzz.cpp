// MainGetKey on the serial line: whole reads dispatched by their first byte,
// key data through the receive buffer and the board's parser.
//
// Input: one byte choosing the board, then reads, each a header byte (bits
// 0-4: length - 1) and its bytes. Each read reaches the library whole, as one
// read of the line. Afterwards boards whose key frames travel in key-data
// reads must decode a valid key again.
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
constexpr Board kBoards[] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {7, 1}, {8, 1},
                             {1, 2}, {2, 2}, {3, 2}, {4, 2}, {7, 2}, {8, 2}, {5, 2}, {6, 2}};

constexpr uint8_t kLengthBits = 0x1F;
constexpr uint8_t kKeyData = 0x11;
constexpr uint8_t kModeReport = 0x12;

bool packs_event(uint8_t stb) { return stb == 7 || stb == 8; }

int result_of(uint8_t key) {
  return packs_event(finfo.stb) ? (key_event << 8) | key : key;
}

// What the first byte alone says about the key; -1 when the parser decides.
int key_named_by(std::span<const uint8_t> read_bytes) {
  const uint8_t status = read_bytes.size() > 2 ? read_bytes[2] : 0;
  switch (read_bytes[0]) {
    case kKeyData: return -1;
    case kModeReport: return status == 0xA3 ? kReportNormal : status == 0xA4 ? kReportSleep : kNoKey;
    default: return kNoKey;
  }
}

int poll(std::span<const uint8_t> read_bytes, Dialect d) {
  wire_send(read_bytes);
  const int result = MainGetKey();
  FUZZ_CHECK(wire_unread() == 0, "MainGetKey left %zu bytes of one read on the line", wire_unread());
  FUZZ_CHECK(result == result_of(current_key), "stb %d: result %#x, current_key %d, key_event %#x",
             finfo.stb, result, current_key, key_event);
  const int named = key_named_by(read_bytes);
  if (named >= 0)
    FUZZ_CHECK(current_key == named, "read starting %02x gave key %d, want %d", read_bytes[0],
               current_key, named);
  if (named != kNoKey) FUZZ_CHECK(key_ready == 0, "a key was taken but key_ready stays %d", key_ready);
  // MainGetKey keeps a read only when it fits with room to spare.
  check_buffer(d, kRecvBufSize - 1);
  wire_collect();
  return result;
}

// Key frames of kinds 1, 2 and 8 begin with 0xAA and reach the parser only
// behind a key-data byte; kinds 3 and 4 send theirs under 0x12, which the
// dispatch takes as a mode report, so no read brings them back.
void check_resync(const Board &board, Dialect d) {
  if (board.stb != 1 && board.stb != 2 && board.stb != 7 && board.stb != 8) return;
  const ValidFrame valid = valid_frame(board.stb, board.model);
  Bytes read_bytes;
  if (board.stb != 7) read_bytes.push_back(kKeyData);
  read_bytes.insert(read_bytes.end(), valid.frame.begin(), valid.frame.end());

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
  const Board board = kBoards[in.byte() % std::size(kBoards)];
  select_board(board.stb, board.model);
  const Dialect d = dialect_of(board.stb);

  while (!in.empty()) {
    const uint8_t header = in.byte();
    const auto read_bytes = in.take((header & kLengthBits) + 1u);
    // An empty line would cost the whole 20 ms wait.
    if (read_bytes.empty()) break;
    poll(read_bytes, d);
  }
  check_resync(board, d);
  return 0;
}
