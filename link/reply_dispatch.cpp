/*
 * Turns a reply area into a Reply by its first byte, then routes that to the matching reporter;
 * identity alone needs the whole area again, for its text.
 */
#include "link/reply_dispatch.h"

#include "link/link.h"
#include "link/protocol.h"

namespace {

constexpr int kStatusByte = 2;

ReplyIs classify(uint8_t head) {
  switch (head) {
    case proto::kReplyAck: return ReplyIs::acknowledgement;
    case proto::kReplyMode: return ReplyIs::mode_report;
    case proto::kReplyIdentity: return ReplyIs::identity;
    case proto::kReplyDevices: return ReplyIs::device_report;
    default: return ReplyIs::unknown;
  }
}

}  // namespace

Reply reply_of(std::span<const uint8_t> area) {
  // Missing bytes count as 0, as in a zeroed area after a timed-out wait: head 0 classifies as
  // unknown.
  const uint8_t head = area.empty() ? 0 : area[0];
  const uint8_t status = area.size() > kStatusByte ? area[kStatusByte] : 0;
  return {classify(head), head, status};
}

void report_reply(const Reply &reply, std::span<const uint8_t> area) {
  switch (reply.is) {
    case ReplyIs::acknowledgement: report_ack_status(reply.status); return;
    case ReplyIs::identity: report_identity(area); return;
    case ReplyIs::device_report: report_devices(reply.status); return;
    default: return;
  }
}
