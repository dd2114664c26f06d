// The receive discipline shared by the four key frame parsers: find a head,
// wait for the whole frame, check it, act on it, remove it.
#pragma once

#include <cstdint>
#include <span>

namespace keyscan {

enum class HeadIs : uint8_t {
  frame,    // a frame the dialect knows: kind and length below
  skipped,  // a filler byte the controller sends between frames: dropped silently
  unknown,  // starts no frame: dropped with the unknown-header message
};

struct Head {
  HeadIs is;
  uint8_t kind;  // the dialect's own frame kind
  int length;    // whole frame, head and checksum included
};

inline constexpr Head kUnknownHead{HeadIs::unknown, 0, 0};
inline constexpr Head kSkippedByte{HeadIs::skipped, 0, 0};
constexpr Head frame_head(uint8_t kind, int length) { return {HeadIs::frame, kind, length}; }

// Where a message is written from; a null op writes the bare line without
// the "F_<op>:<number> " prefix, as the plain-frame parsers always did.
struct Site {
  const char *op;
  int number;
};

struct Dialect {
  // Looks at the held bytes (always at least kHeadBytes of them).
  Head (*classify)(std::span<const uint8_t> held);
  // Status heads act as soon as they are seen, before their frame is complete
  // or checked; null when the dialect has none.
  void (*at_head)(uint8_t kind, std::span<const uint8_t> held);
  bool (*checksum_ok)(std::span<const uint8_t> frame);
  void (*act)(uint8_t kind, std::span<const uint8_t> frame);
  Site unknown_message;
  Site checksum_message;
};

// The deepest byte any head test looks at is byte 3 (the kind-8 status byte).
inline constexpr int kHeadBytes = 4;

// Runs the dialect over gKbdBuf until it holds at most an incomplete frame
// or fewer than finfo.min_frame bytes.
void scan_received(const Dialect &dialect);

// Shared by the dialects.
bool is_skip_byte(uint8_t byte);
bool plain_checksum_ok(std::span<const uint8_t> frame);
bool sync_checksum_ok(std::span<const uint8_t> frame);

// A plain head is known by its header byte and a length byte that fits it.
struct PlainHeader {
  uint8_t header;
  uint8_t kind;
  uint8_t length;  // the only length accepted; kAtLeastMinFrame: finfo.min_frame or more
};
inline constexpr uint8_t kAtLeastMinFrame = 0;
Head plain_head(std::span<const uint8_t> held, std::span<const PlainHeader> table);

// 0xAA 0xDF, then the type in the high nibble and the payload length in the low one.
struct SyncHead {
  bool found;
  uint8_t type;
  int length;
};
SyncHead sync_head(std::span<const uint8_t> held);

// Payload of the plain key frames of kinds 3, 4 and 7, by front model.
// False when the front model is neither 1 nor 2.
bool post_plain_key(std::span<const uint8_t> frame);
// A status frame passes the code its head left in pending_key through keys again.
void post_status();

}  // namespace keyscan
