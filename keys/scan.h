// The receive discipline shared by the key frame dialects: find a head, wait
// for the whole frame, check it, decode it, remove it. The scanner only
// decodes: it returns what it found, and the applier (keys/apply.cpp) acts.
#pragma once

#include <cstdint>
#include <span>

#include "front_panel.h"
#include "link/board.h"
#include "link/protocol.h"
#include "link/received.h"
#include "link/sites.h"

// The scan of each dialect is compiled with its frame decoding and the
// applier's work in place, a call per frame costing more than the work. A
// build for size (the box's) has one loop for every dialect
// (keys/dialect_any.h) and leaves inlining to the compiler: there four
// copies of the loop would cost more bytes than the calls cost time.
#ifdef __OPTIMIZE_SIZE__
#define FRONT_HOT inline
#else
#define FRONT_HOT [[gnu::always_inline]] inline
#endif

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
  bool status;   // a status head, reported before its frame is complete
};

inline constexpr Head kUnknownHead{HeadIs::unknown, 0, 0, false};
constexpr Head frame_head(uint8_t kind, int length) { return {HeadIs::frame, kind, length, false}; }
constexpr Head status_head(uint8_t kind, int length) { return {HeadIs::frame, kind, length, true}; }

// What a scan found, in the order the bytes arrived.
enum class FoundIs : uint8_t {
  nothing,          // no whole frame left: at most an incomplete one is held
  key_press,        // source, raw code in value
  key_release,      // source
  key_source,       // a key frame that posts nothing but still names its source
  code_row,         // kinds 1, 2: raw codes in data, in order
  power_report,     // kinds 3, 4 status head: report byte in value
  mode_line,        // kinds 3, 4, 7 mode report head: mode byte in value, said and posted
  mode_report,      // kind 8 status head: mode byte in value
  status_frame,     // the checked whole frame behind a power or kind-8 status head
  eeprom_data,      // kind 8: the six bytes read, in data
  acknowledgement,  // status in value
  identity,         // the whole frame in data
  device_report,    // fitted devices in value
  ignored,          // a whole frame with nothing to act on
};

inline constexpr uint8_t kSourceRemote = 1;
inline constexpr uint8_t kSourceFront = 2;

struct Found {
  FoundIs is;
  uint8_t source;
  uint8_t value;
  // Code row or EEPROM data: bytes of the frame, still in gKbdBuf until the
  // scanner's next call removes it.
  std::span<const uint8_t> bytes;
};

constexpr Found found(FoundIs is, uint8_t source = 0, uint8_t value = 0) {
  return {is, source, value, {}};
}
constexpr Found found_bytes(FoundIs is, std::span<const uint8_t> bytes) {
  return {is, 0, 0, bytes};
}

// Where a message is written from (link/sites.h); site::kBareLine writes
// the bare line without the "F_<op>:<number> " prefix, as the plain-frame
// dialects always did.

// A dialect is a type with these operations (static in each dialect's own
// type; keys/dialect_any.h chooses among them at run time):
//   int least()                   bytes held before a head is looked at (kHeadBytes or more)
//   Head classify(held)           looks at the held bytes (at least kHeadBytes)
//   Found at_head(kind, held)     a status head (Head::status), reported as soon
//                                 as it is seen, before its frame is complete or checked
//   bool checksum_ok(frame)
//   Found decode(kind, frame)
//   Site unknown_message(), checksum_message()
// The scanner is a template over it, so each dialect's loop is compiled
// with its own operations in place.

// The deepest byte any head test looks at is byte 3 (the kind-8 status byte).
inline constexpr int kHeadBytes = 4;
// The synchronised dialects look at nothing until the board's least key
// frame is held.
inline int least_key_frame() { return finfo.min_frame > kHeadBytes ? finfo.min_frame : kHeadBytes; }

// Messages of the scanning discipline, by the dialect's sites.
void report_unknown_head(Site site, uint8_t byte);
void report_checksum_error(Site site);

// Walks gKbdBuf with one dialect. Each next() returns the next thing found;
// FoundIs::nothing once the buffer holds at most an incomplete frame or
// fewer bytes than the dialect looks at. A frame found stays at the front until
// the next call (or the scanner's end), so what is found is not copied.
template <typename D>
class Scanner {
 public:
  explicit Scanner(D dialect) : dialect_(dialect), least_(dialect.least()) {}
  ~Scanner() { drop_received(found_length_); }
  Scanner(const Scanner &) = delete;
  Scanner &operator=(const Scanner &) = delete;

  // Inlined into the dialect's loop: a call per frame would cost more than the work.
  FRONT_HOT Found next() {
    if (found_length_ != 0) {
      drop_received(found_length_);
      found_length_ = 0;
    }
    while (gKbdLen >= least_) {
      const std::span<const uint8_t> held = received_bytes();
      Head head = dialect_.classify(held);
      // A length the buffer can never hold would block it for good.
      if (head.is == HeadIs::frame && head.length > kRecvBufSize) head = kUnknownHead;
      if (head.is != HeadIs::frame) {
        if (head.is == HeadIs::unknown) report_unknown_head(dialect_.unknown_message(), held[0]);
        drop_received(1);
        head_given_ = false;
        continue;
      }
      if (head.status && !head_given_) {
        head_given_ = true;
        const Found f = dialect_.at_head(head.kind, held);
        if (f.is != FoundIs::nothing) return f;
      }
      if (gKbdLen < head.length) return found(FoundIs::nothing);
      head_given_ = false;
      const auto frame = held.first(static_cast<size_t>(head.length));
      if (!dialect_.checksum_ok(frame)) {
        report_checksum_error(dialect_.checksum_message());
        drop_received(1);
        continue;
      }
      found_length_ = head.length;
      return dialect_.decode(head.kind, frame);
    }
    return found(FoundIs::nothing);
  }

 private:
  [[no_unique_address]] D dialect_;
  int least_;                // bytes held before a head is looked at
  int found_length_ = 0;     // bytes of the frame last returned, removed by the next call
  bool head_given_ = false;  // the status head at the front was already returned
};

// Hands each thing found to `apply`, in order. A template over the applier
// as well, so that its work on a key is compiled into the dialect's loop:
// a call per frame would cost more than the work.
template <typename D, typename Apply>
void scan_with(D dialect, Apply apply) {
  Scanner<D> scan(dialect);
  for (Found f = scan.next(); f.is != FoundIs::nothing; f = scan.next()) apply(f);
}

// Shared by the dialects.
bool plain_checksum_ok(std::span<const uint8_t> frame);
bool sync_checksum_ok(std::span<const uint8_t> frame);

// A plain head is known by its header byte and the length byte that fits
// it; kinds 3 and 4 send a mode report under their key frames' header.
struct PlainHeader {
  uint8_t header;
  uint8_t kind;
  uint8_t length;     // the only length accepted, or one of the two below
  uint8_t mode_kind;  // kNoModeAside, or the kind of a 4-byte frame with a mode byte (A3, A4)
};
inline constexpr uint8_t kAtLeastMinFrame = 0;  // finfo.min_frame or more
inline constexpr uint8_t kAnyLength = 1;        // any length a head can be read in
inline constexpr uint8_t kNoModeAside = 0;
inline constexpr uint8_t kModeReportLength = 4;
// Plain layout: header, length, payload, checksum.
inline constexpr int kPlainLengthByte = 1;
inline constexpr int kPlainStatusByte = 2;
inline constexpr bool is_mode_byte(uint8_t b) {
  return b == proto::kModeNormal || b == proto::kModeSleep;
}
inline bool plain_length_fits(uint8_t want, uint8_t length) {
  if (want > kAnyLength) return length == want;
  if (want == kAnyLength) return length >= kHeadBytes;
  return length >= finfo.min_frame && length >= kHeadBytes;
}
// Inline, so that each dialect's table is searched with its entries in place.
inline Head plain_head(std::span<const uint8_t> held, std::span<const PlainHeader> table) {
  for (const PlainHeader &h : table) {
    if (h.header != held[0]) continue;
    const uint8_t length = held[kPlainLengthByte];
    if (h.mode_kind != kNoModeAside && length == kModeReportLength &&
        is_mode_byte(held[kPlainStatusByte]))
      return frame_head(h.mode_kind, length);
    return plain_length_fits(h.length, length) ? frame_head(h.kind, length) : kUnknownHead;
  }
  return kUnknownHead;
}
inline bool plain_header_known(uint8_t byte, std::span<const PlainHeader> table) {
  for (const PlainHeader &h : table)
    if (h.header == byte) return true;
  return false;
}

// 0xAA 0xDF, then the type in the high nibble and the payload length in the
// low one. The filler bytes between frames are skipped.
struct SyncHead {
  HeadIs is;  // frame, skipped or unknown
  uint8_t type;
  int length;
};
SyncHead sync_head(std::span<const uint8_t> held);

namespace plain_keys {

// A plain key frame carries its source in the low nibble of byte 2 and the
// press or release in the high nibble.
inline constexpr int kModel1Source = 2;
inline constexpr int kModel1Raw = 3;
// Model 2 sends only remote keys: byte 3 says press or release, byte 4 the code.
inline constexpr int kModel2Action = 3;
inline constexpr int kModel2Raw = 4;
inline constexpr uint8_t kModel2Press = 0x00;
inline constexpr uint8_t kModel2Release = 0x80;

inline Found model1_key(std::span<const uint8_t> frame) {
  constexpr uint8_t kSourceBits = 0x0F;
  const uint8_t source = frame[kModel1Source] & kSourceBits;
  if (source != kSourceRemote && source != kSourceFront) return found(FoundIs::ignored);
  if ((frame[kModel1Source] >> 4) != 0) return found(FoundIs::key_release, source);
  return found(FoundIs::key_press, source, frame[kModel1Raw]);
}

inline Found model2_key(std::span<const uint8_t> frame) {
  const uint8_t action = frame[kModel2Action];
  if (action == kModel2Release) return found(FoundIs::key_release, kSourceRemote);
  // A 4-byte frame has its checksum where the code would be: no key in it.
  if (action == kModel2Press && frame.size() > kModel2Raw)
    return found(FoundIs::key_press, kSourceRemote, frame[kModel2Raw]);
  return found(FoundIs::key_source, kSourceRemote);
}

}  // namespace plain_keys

// Payload of the plain key frames of kinds 3, 4 and 7, by front model;
// `known_model` is false when the front model is neither 1 nor 2. Inline:
// it runs for every key frame.
inline Found plain_key(std::span<const uint8_t> frame, bool &known_model) {
  known_model = true;
  switch (finfo.model) {
    case 1: return plain_keys::model1_key(frame);
    case 2: return plain_keys::model2_key(frame);
    default: known_model = false; return found(FoundIs::ignored);
  }
}

// The key frame dialects, by what they carry.
enum class DialectIs : uint8_t {
  none,              // no key parser on this board kind
  sync_key_rows,     // kinds 1, 2: rows of raw codes
  plain_power_keys,  // kinds 3, 4: keys under 0x12, power reports
  plain_mode_keys,   // kind 7: keys under 0x11, mode reports
  sync_status_keys,  // kind 8: key events, status, EEPROM reply
};
constexpr DialectIs dialect_of(Family family) {
  switch (family) {
    case Family::sync12: return DialectIs::sync_key_rows;
    case Family::plain34: return DialectIs::plain_power_keys;
    case Family::plain7: return DialectIs::plain_mode_keys;
    case Family::sync8: return DialectIs::sync_status_keys;
    case Family::none:
    case Family::infrared: break;
  }
  return DialectIs::none;
}

}  // namespace keyscan
