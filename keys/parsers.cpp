// The key frame parsers' common loop and the pieces the dialects share.
#include <cstdio>

#include "keys/keys.h"
#include "keys/scan.h"
#include "link/link.h"
#include "link/protocol.h"
#include "link/report.h"

int32_t bSetFrontKey;

namespace keyscan {

namespace {

// Plain layout: header, length, payload, checksum.
constexpr int kPlainLengthByte = 1;
// Synchronised layout: 0xAA, 0xDF, type|length, payload, XOR of bytes 1 on.
constexpr int kSyncTypeByte = 2;
constexpr int kSyncOverhead = 4;
constexpr uint8_t kLowNibble = 0x0F;

// Kinds 3, 4 and 7 send these lengths with a real checksum; every other
// length carries a zero in the checksum's place.
bool summed_length(size_t length) {
  switch (length) {
    case 4: case 5: case 7: return true;
    default: return false;
  }
}

// A plain key frame carries its source in the low nibble of byte 2 and the
// press or release in the high nibble.
constexpr int kModel1Source = 2;
constexpr int kModel1Raw = 3;
constexpr uint8_t kSourceRemote = 1;
constexpr uint8_t kSourceFront = 2;
// Model 2 sends only remote keys: byte 3 says press or release, byte 4 the code.
constexpr int kModel2Action = 3;
constexpr int kModel2Raw = 4;
constexpr uint8_t kModel2Press = 0x00;
constexpr uint8_t kModel2Release = 0x80;

void post_model1_key(std::span<const uint8_t> frame) {
  const uint8_t source = frame[kModel1Source] & kLowNibble;
  const bool release = (frame[kModel1Source] >> 4) != 0;
  const uint8_t raw = frame[kModel1Raw];
  switch (source) {
    case kSourceRemote:
      if (release) post_remote_release(); else post_remote_press(raw);
      bSetFrontKey = 0;
      return;
    case kSourceFront:
      if (release) post_front_release(); else post_front_press(raw);
      bSetFrontKey = 1;
      return;
    default:
      return;
  }
}

void post_model2_key(std::span<const uint8_t> frame) {
  const uint8_t action = frame[kModel2Action];
  if (action == kModel2Release) post_remote_release();
  // A 4-byte frame has its checksum where the code would be: no key in it.
  if (action == kModel2Press && frame.size() > kModel2Raw) post_remote_press(frame[kModel2Raw]);
  bSetFrontKey = 0;
}

void report_unknown_head(const Site &site, uint8_t byte) {
  if (site.op != nullptr) {
    report_to(stderr, site.op, site.number, "??? unknown header(0x%02x) type. skip one byte\n", byte);
    return;
  }
  std::fprintf(stderr, "??? unknown header(0x%02x) type. skip one byte\n", byte);
}

void report_checksum_error(const Site &site) {
  if (site.op != nullptr) {
    report_to(stderr, site.op, site.number, "checksum error\n");
    return;
  }
  std::fprintf(stderr, "checksum error\n");
}

}  // namespace

bool is_skip_byte(uint8_t byte) {
  for (uint8_t skip : proto::kSkipBytes)
    if (byte == skip) return true;
  return false;
}

bool plain_checksum_ok(std::span<const uint8_t> frame) {
  const uint8_t check = frame.back();
  if (!summed_length(frame.size())) return check == 0;
  uint8_t sum = 0;
  for (uint8_t b : frame.first(frame.size() - 1)) sum = static_cast<uint8_t>(sum + b);
  return sum == check;
}

bool sync_checksum_ok(std::span<const uint8_t> frame) {
  uint8_t x = 0;
  for (uint8_t b : frame.subspan(1, frame.size() - 2)) x ^= b;
  return x == frame.back();
}

Head plain_head(std::span<const uint8_t> held, std::span<const PlainHeader> table) {
  const uint8_t length = held[kPlainLengthByte];
  for (const PlainHeader &h : table) {
    if (h.header != held[0]) continue;
    const bool fits = h.length == kAtLeastMinFrame
                          ? length >= finfo.min_frame && length >= kHeadBytes
                          : length == h.length;
    return fits ? frame_head(h.kind, length) : kUnknownHead;
  }
  return kUnknownHead;
}

SyncHead sync_head(std::span<const uint8_t> held) {
  if (held[0] != proto::kSync || held[1] != proto::kFromPanel) return {false, 0, 0};
  const uint8_t b = held[kSyncTypeByte];
  return {true, static_cast<uint8_t>(b >> 4), (b & kLowNibble) + kSyncOverhead};
}

bool post_plain_key(std::span<const uint8_t> frame) {
  switch (finfo.model) {
    case 1: post_model1_key(frame); return true;
    case 2: post_model2_key(frame); return true;
    default: return false;
  }
}

void post_status() { post_remote_press(pending_key); }

void scan_received(const Dialect &d) {
  const int m = finfo.min_frame > kHeadBytes ? finfo.min_frame : kHeadBytes;
  while (gKbdLen >= m) {
    const std::span<const uint8_t> held(gKbdBuf, static_cast<size_t>(gKbdLen));
    Head head = d.classify(held);
    // A length the buffer can never hold would block it for good.
    if (head.is == HeadIs::frame && head.length > kRecvBufSize) head = kUnknownHead;
    switch (head.is) {
      case HeadIs::skipped:
        drop_received(1);
        continue;
      case HeadIs::unknown:
        report_unknown_head(d.unknown_message, held[0]);
        drop_received(1);
        continue;
      case HeadIs::frame:
        break;
    }
    if (d.at_head != nullptr) d.at_head(head.kind, held);
    if (gKbdLen < head.length) return;
    const auto frame = held.first(static_cast<size_t>(head.length));
    if (!d.checksum_ok(frame)) {
      report_checksum_error(d.checksum_message);
      drop_received(1);
      continue;
    }
    d.act(head.kind, frame);
    drop_received(head.length);
  }
}

}  // namespace keyscan

void process_kbdbuf() {
  switch (finfo.stb) {
    case 3: case 4: process_kbdbuf_stb34(); return;
    case 1: case 2: process_kbdbuf_zb70(); return;
    case 7: process_kbdbuf_stb7(); return;
    case 8: process_kbdbuf_zb40(); return;
    default:
      report_to(stderr, "process_kbdbuf", 2702, "Can not support stb %d\n",
                static_cast<int8_t>(finfo.stb));
      return;
  }
}
