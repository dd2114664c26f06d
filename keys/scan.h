// The receive discipline shared by the key frame dialects: find a head, wait
// for the whole frame, check it, decode it, remove it. The scanner only
// decodes: it returns what it found, and the applier (keys/apply.h) acts.
#pragma once

#include <array>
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

// What a scan found, in the order the bytes arrived.
enum class FoundIs : uint8_t {
  nothing,       // no whole frame left: at most an incomplete one is held
  key_press,     // source, raw code in value
  key_release,   // source
  key_source,    // a key frame that posts nothing but still names its source
  code_row,      // kinds 1, 2: raw codes in data, in order
  power_report,  // kinds 3, 4 status head: report byte in value
  mode_report,   // kinds 7, 8 status head: mode byte in value
  status_frame,  // the checked whole frame behind a power or mode report head
  eeprom_data,   // kind 8: the six bytes read, in data
  acknowledgement,
  ignored,       // a whole frame with nothing to act on
};

inline constexpr uint8_t kSourceRemote = 1;
inline constexpr uint8_t kSourceFront = 2;
// A synchronised frame carries at most 15 payload bytes.
inline constexpr size_t kFoundDataMax = 15;

struct Found {
  FoundIs is;
  uint8_t source;
  uint8_t value;
  uint8_t count;  // bytes used in data
  std::array<uint8_t, kFoundDataMax> data;
};

constexpr Found found(FoundIs is, uint8_t source = 0, uint8_t value = 0) {
  return {is, source, value, 0, {}};
}
Found found_bytes(FoundIs is, std::span<const uint8_t> bytes);

// Where a message is written from; a null op writes the bare line without
// the "F_<op>:<number> " prefix, as the plain-frame dialects always did.
struct Site {
  const char *op;
  int number;
};

struct Dialect {
  // Looks at the held bytes (always at least kHeadBytes of them).
  Head (*classify)(std::span<const uint8_t> held);
  // Status heads are reported as soon as they are seen, before their frame
  // is complete or checked; null when the dialect has none.
  Found (*at_head)(uint8_t kind, std::span<const uint8_t> held);
  bool (*checksum_ok)(std::span<const uint8_t> frame);
  Found (*decode)(uint8_t kind, std::span<const uint8_t> frame);
  Site unknown_message;
  Site checksum_message;
};

// The deepest byte any head test looks at is byte 3 (the kind-8 status byte).
inline constexpr int kHeadBytes = 4;

// Walks gKbdBuf with one dialect. Each next() removes what it consumed and
// returns the next thing found; FoundIs::nothing once the buffer holds at
// most an incomplete frame or fewer than finfo.min_frame bytes.
class Scanner {
 public:
  explicit Scanner(const Dialect &dialect) : dialect_(dialect) {}
  Found next();

 private:
  const Dialect &dialect_;
  bool head_given_ = false;  // the status head at the front was already returned
};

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

// Payload of the plain key frames of kinds 3, 4 and 7, by front model;
// `known_model` is false when the front model is neither 1 nor 2.
Found plain_key(std::span<const uint8_t> frame, bool &known_model);

// The dialects, by what they carry.
extern const Dialect kSyncKeyRows;      // kinds 1, 2: rows of raw codes
extern const Dialect kPlainPowerKeys;   // kinds 3, 4: keys under 0x12, power reports
extern const Dialect kPlainModeKeys;    // kind 7: keys under 0x11, mode reports
extern const Dialect kSyncStatusKeys;   // kind 8: key events, status, EEPROM reply

// The dialect of the board kind; null for kinds without a key parser.
const Dialect *dialect_of(int stb);

}  // namespace keyscan
