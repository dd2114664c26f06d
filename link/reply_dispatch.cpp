#include "link/reply_dispatch.h"

#include "link/link.h"
#include "link/protocol.h"

namespace {

constexpr int kLengthByte = 1;
constexpr int kStatusByte = 2;
// Header, length and checksum: no frame is shorter.
constexpr size_t kShortestFrame = 3;

// Kinds 3 and 4 send key frames under the mode report's header and power
// reports under the identity's; only 12 xx A3/A4 is a mode report there.
ReplyIs plain34_key_data(uint8_t head, uint8_t status) {
  switch (head) {
    case proto::kReplyMode:
      return status == proto::kModeNormal || status == proto::kModeSleep ? ReplyIs::mode_report
                                                                          : ReplyIs::key_data;
    case proto::kReplyIdentity:
      return ReplyIs::key_data;
    default:
      return ReplyIs::unknown;
  }
}

// Where each family's key frames begin, beside the plain replies.
ReplyIs key_data_of(uint8_t head, uint8_t status) {
  switch (traits().key_heads) {
    case KeyHeads::sync: return head == proto::kSync ? ReplyIs::key_data : ReplyIs::unknown;
    case KeyHeads::plain34: return plain34_key_data(head, status);
    case KeyHeads::plain: break;
  }
  return ReplyIs::unknown;
}

ReplyIs plain_reply(uint8_t head) {
  switch (head) {
    case proto::kReplyAck: return ReplyIs::acknowledgement;
    case proto::kReplyKey: return ReplyIs::key_data;
    case proto::kReplyMode: return ReplyIs::mode_report;
    case proto::kReplyIdentity: return ReplyIs::identity;
    case proto::kReplyDevices: return ReplyIs::device_report;
    default: return ReplyIs::unknown;
  }
}

}  // namespace

Reply reply_of(std::span<const uint8_t> area, Listener who) {
  const uint8_t head = area.empty() ? 0 : area[0];
  const uint8_t status = area.size() > kStatusByte ? area[kStatusByte] : 0;
  ReplyIs is = plain_reply(head);
  if (who == Listener::reply_wait) {
    if (is == ReplyIs::key_data) is = ReplyIs::unknown;
    return {is, head, status};
  }
  const ReplyIs key = key_data_of(head, status);
  if (key != ReplyIs::unknown) is = key;
  return {is, head, status};
}

std::span<const uint8_t> after_reply(std::span<const uint8_t> read) {
  if (read.size() <= kLengthByte) return {};
  const size_t length = read[kLengthByte];
  if (length < kShortestFrame || length > read.size()) return {};
  return read.subspan(length);
}

void report_reply(const Reply &reply, std::span<const uint8_t> area) {
  switch (reply.is) {
    case ReplyIs::acknowledgement: report_ack_status(reply.status); return;
    case ReplyIs::identity: report_identity(area); return;
    case ReplyIs::device_report: report_devices(reply.status); return;
    default: return;
  }
}
