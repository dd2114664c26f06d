#include "link/reply_dispatch.h"

#include "link/link.h"
#include "link/protocol.h"

namespace {

constexpr int kLengthByte = 1;
constexpr int kStatusByte = 2;
// Header, length and checksum: no frame is shorter.
constexpr size_t kShortestFrame = 3;

// What a read's first byte is: a row for each head, a column for each
// family's key heads (KeyHeads: plain, sync, plain34). A head with no row
// starts nothing any family knows.
struct ReplyHead {
  uint8_t head;
  ReplyIs is[3];
};

// Kinds 3 and 4 send key frames under the mode report's header, where only
// 12 xx A3/A4 is a mode report, and power reports under the identity's.
constexpr ReplyIs kModeByStatus = ReplyIs::mode_or_key_data;

//   head                 plain                      sync                       plain34
constexpr ReplyHead kHeads[] = {
    {proto::kReplyAck,
     {ReplyIs::acknowledgement, ReplyIs::acknowledgement, ReplyIs::acknowledgement}},
    {proto::kReplyKey, {ReplyIs::key_data, ReplyIs::key_data, ReplyIs::key_data}},
    {proto::kReplyMode, {ReplyIs::mode_report, ReplyIs::mode_report, kModeByStatus}},
    {proto::kReplyIdentity, {ReplyIs::identity, ReplyIs::identity, ReplyIs::key_data}},
    {proto::kReplyDevices,
     {ReplyIs::device_report, ReplyIs::device_report, ReplyIs::device_report}},
    {proto::kSync, {ReplyIs::unknown, ReplyIs::key_data, ReplyIs::unknown}},
};
static_assert(static_cast<int>(KeyHeads::plain) == 0 && static_cast<int>(KeyHeads::sync) == 1 &&
              static_cast<int>(KeyHeads::plain34) == 2);

ReplyIs classify(KeyHeads heads, uint8_t head, uint8_t status) {
  for (const ReplyHead &row : kHeads) {
    if (row.head != head) continue;
    const ReplyIs is = row.is[static_cast<size_t>(heads)];
    if (is != kModeByStatus) return is;
    const bool mode = status == proto::kModeNormal || status == proto::kModeSleep;
    return mode ? ReplyIs::mode_report : ReplyIs::key_data;
  }
  return ReplyIs::unknown;
}

}  // namespace

// The reply wait knows replies only, whatever the family: it reads the
// plain column with key data as a stranger.
Reply reply_of(std::span<const uint8_t> area, Listener who) {
  const uint8_t head = area.empty() ? 0 : area[0];
  const uint8_t status = area.size() > kStatusByte ? area[kStatusByte] : 0;
  if (who == Listener::reply_wait) {
    const ReplyIs is = classify(KeyHeads::plain, head, status);
    return {is == ReplyIs::key_data ? ReplyIs::unknown : is, head, status};
  }
  return {classify(traits().key_heads, head, status), head, status};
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
