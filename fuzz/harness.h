// What the fuzz targets share: the wire between the library and a fake
// controller, a reader over the fuzzer's input, the board set-up and the
// checks that turn a broken invariant into a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Reads the fuzzer's input from the front; past its end a byte reads as 0
// and a run as empty.
class Input {
 public:
  Input(const uint8_t *data, size_t size) : data_(data, size) {}
  bool empty() const { return pos_ >= data_.size(); }
  uint8_t byte() { return empty() ? 0 : data_[pos_++]; }
  std::span<const uint8_t> take(size_t n) {
    const size_t left = data_.size() - pos_;
    if (n > left) n = left;
    std::span<const uint8_t> run = data_.subspan(pos_, n);
    pos_ += n;
    return run;
  }
  std::span<const uint8_t> rest() { return take(data_.size() - pos_); }

 private:
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};

// Stops the run with a message on the fuzzer's own error stream; libFuzzer
// then saves the input as a crash.
[[noreturn]] void fail(const char *format, ...) __attribute__((format(printf, 1, 2)));
#define FUZZ_CHECK(cond, ...)       \
  do {                              \
    if (!(cond)) fail(__VA_ARGS__); \
  } while (0)

// Call once from LLVMFuzzerInitialize: keeps a copy of stderr for fail()
// and makes front_fd one end of a socket pair whose other end the harness
// holds. Both ends are non-blocking, as the lines of kinds 3, 4, 7 and 8 are.
void harness_init();

// The controller's side of the wire.
void wire_send(std::span<const uint8_t> bytes);  // bytes the library will read
size_t wire_unread();                            // sent, not yet read by the library
Bytes wire_collect();                            // everything the library wrote since the last call

// Chooses the board as init_front would record it (without opening a device
// or running a start-up) on the library state of a fresh process
// (reset_front_state), the wire kept as front_fd.
void select_board(uint8_t stb, uint8_t model);

// Parser dialects, by the frames they read.
enum class Dialect { None, Sync, Stb34, Stb7 };
Dialect dialect_of(uint8_t stb);
// The longest frame head the parser may keep waiting for its rest.
int longest_frame(Dialect d);
// After process_kbdbuf the buffer holds fewer than min_frame bytes or the
// start of one frame the parser knows and can still complete.
bool buffer_settled(Dialect d);
void check_buffer(Dialect d, int limit);

// A valid frame of the board and what it leaves pending once parsed.
struct ValidFrame {
  Bytes frame;
  uint8_t key;    // pending key code
  uint8_t event;  // key_event
};
ValidFrame valid_frame(uint8_t stb, uint8_t model);
// Enough valid frames that the last of them lies past any garbage head the
// parser may still hold or may find in what it holds.
int frames_to_resync(Dialect d, size_t frame_size);

// Key frames the fuzzer builds from raw codes of its input: each posts one
// key event. A frame of the board for `raw`; false when the board has no
// frame that posts a key for that code.
bool key_frame_for(uint8_t raw, ValidFrame &out);
// As many frames as fit in one read of 32 bytes, at most `count`, with
// raw codes taken from the input; the events they must give, in order.
struct BuiltFrames {
  Bytes bytes;
  std::vector<ValidFrame> frames;
};
BuiltFrames build_key_frames(Input &in, int count);
