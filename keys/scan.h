// The receive discipline shared by the key frame dialects: find a head, wait
// for the whole frame, check it, decode it, remove it. The scanner only
// decodes: it returns what it found, and the applier (keys/apply.h) acts.
#pragma once

#include <cstdint>
#include <span>

#include "front_panel.h"
#include "link/received.h"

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
inline constexpr Head kSkippedByte{HeadIs::skipped, 0, 0, false};
constexpr Head frame_head(uint8_t kind, int length) { return {HeadIs::frame, kind, length, false}; }
constexpr Head status_head(uint8_t kind, int length) { return {HeadIs::frame, kind, length, true}; }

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

// Where a message is written from; a null op writes the bare line without
// the "F_<op>:<number> " prefix, as the plain-frame dialects always did.
struct Site {
  const char *op;
  int number;
};

// A dialect is a type with four static operations and two message sites:
//   Head classify(held)           looks at the held bytes (at least kHeadBytes)
//   Found at_head(kind, held)     a status head (Head::status), reported as soon
//                                 as it is seen, before its frame is complete or checked
//   bool checksum_ok(frame)
//   Found decode(kind, frame)
//   kUnknownMessage, kChecksumMessage (Site)
// The scanner is a template over it, so each dialect's loop is compiled
// with its own operations in place.

// The deepest byte any head test looks at is byte 3 (the kind-8 status byte).
inline constexpr int kHeadBytes = 4;

// Messages of the scanning discipline, by the dialect's sites.
void report_unknown_head(const Site &site, uint8_t byte);
void report_checksum_error(const Site &site);

// Walks gKbdBuf with one dialect. Each next() returns the next thing found;
// FoundIs::nothing once the buffer holds at most an incomplete frame or
// fewer than finfo.min_frame bytes. A frame found stays at the front until
// the next call (or the scanner's end), so what is found is not copied.
template <typename D>
class Scanner {
 public:
  Scanner() : least_(finfo.min_frame > kHeadBytes ? finfo.min_frame : kHeadBytes) {}
  ~Scanner() { drop_received(found_length_); }
  Scanner(const Scanner &) = delete;
  Scanner &operator=(const Scanner &) = delete;

  // Inlined into the dialect's loop: a call per frame would cost more than the work.
  [[gnu::always_inline]] Found next() {
    if (found_length_ != 0) {
      drop_received(found_length_);
      found_length_ = 0;
    }
    while (gKbdLen >= least_) {
      const std::span<const uint8_t> held = received_bytes();
      Head head = D::classify(held);
      // A length the buffer can never hold would block it for good.
      if (head.is == HeadIs::frame && head.length > kRecvBufSize) head = kUnknownHead;
      if (head.is != HeadIs::frame) {
        if (head.is == HeadIs::unknown) report_unknown_head(D::kUnknownMessage, held[0]);
        drop_received(1);
        head_given_ = false;
        continue;
      }
      if (head.status && !head_given_) {
        head_given_ = true;
        const Found f = D::at_head(head.kind, held);
        if (f.is != FoundIs::nothing) return f;
      }
      if (gKbdLen < head.length) return found(FoundIs::nothing);
      head_given_ = false;
      const auto frame = held.first(static_cast<size_t>(head.length));
      if (!D::checksum_ok(frame)) {
        report_checksum_error(D::kChecksumMessage);
        drop_received(1);
        continue;
      }
      found_length_ = head.length;
      return D::decode(head.kind, frame);
    }
    return found(FoundIs::nothing);
  }

 private:
  int least_;                // bytes held before a head is looked at
  int found_length_ = 0;     // bytes of the frame last returned, removed by the next call
  bool head_given_ = false;  // the status head at the front was already returned
};

// What is done with each thing found: the applier.
using FoundSink = void (*)(const Found &found);

template <typename D>
void scan_with(FoundSink sink) {
  Scanner<D> scan;
  for (Found f = scan.next(); f.is != FoundIs::nothing; f = scan.next()) sink(f);
}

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

// The scans of the dialects, by what they carry.
void scan_sync_key_rows(FoundSink sink);     // kinds 1, 2: rows of raw codes
void scan_plain_power_keys(FoundSink sink);  // kinds 3, 4: keys under 0x12, power reports
void scan_plain_mode_keys(FoundSink sink);   // kind 7: keys under 0x11, mode reports
void scan_sync_status_keys(FoundSink sink);  // kind 8: key events, status, EEPROM reply

using DialectScan = void (*)(FoundSink sink);
// The scan of the board kind's dialect; null for kinds without a key parser.
DialectScan dialect_of(int stb);

}  // namespace keyscan
