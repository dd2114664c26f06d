// The two command frame writers: the only code that knows the frame layouts.
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "link/link.h"
#include "link/protocol.h"
#include "link/report.h"

namespace {

// The controllers of kinds 3, 4 and 7 need a quiet line around each frame.
constexpr useconds_t kFramePause = 10000;
constexpr int kPlainHeader = 2;  // command and length before the arguments
constexpr size_t kPlainMax = proto::kPlainFrameMax;

// Kinds 3 and 4 checksum only the frame lengths their firmware takes.
bool checksummed(uint8_t length) {
  if (traits().sums_every_length) return true;
  switch (length) {
    case 4:
    case 7:
    case 8:
    case 9: return true;
    default: return false;
  }
}

}  // namespace

// Returns the bytes written, 0 when the kind is refused or the write was interrupted, and -1 on an
// impossible length or another failure. The frame's own length byte, not the size of the span,
// decides how much goes out.
int frontdev_write(std::span<uint8_t> frame) {
  if (traits().frames != Frames::plain) {
    report(site::kPlainRefused, "This stb is not support\n");
    return 0;
  }
  const uint8_t n = frame.size() > 1 ? frame[1] : 0;
  if (n < 3 || n > frame.size()) return -1;  // a frame that cannot be: nothing goes out
  frame[n - 1] = 0;
  usleep(kFramePause);
  // A length that is not summed goes out with the zero stored above as its last byte.
  if (checksummed(n)) {
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < n; ++i) sum = static_cast<uint8_t>(sum + frame[i]);
    frame[n - 1] = sum;
  }
  const ssize_t written = write(front_fd, frame.data(), n);
  if (written < 0) {
    if (errno == EINTR || errno == EAGAIN) {
      report(site::kPlainInterrupted, "EINTR or EAGAIN error in IR_REM.\n");
      return 0;
    }
    return -1;
  }
  usleep(kFramePause);
  return static_cast<int>(written);
}

// Returns the payload bytes written: the four framing bytes are taken off the count, so a failed
// write gives -5. Group 1 with payload 0x81 goes out as AA 20 11 81 B0 and returns 1; the check
// leaves out the sync byte.
int send_varnok_cmd(unsigned group, std::span<const uint8_t> payload) {
  if (traits().frames != Frames::sync) {
    report(site::kSyncRefused, "This stb is not support\n");
    return 0;
  }
  const size_t length = payload.size() > proto::kMaxPayload ? proto::kMaxPayload : payload.size();
  std::array<uint8_t, proto::kMaxPayload + 4> frame{};
  frame[0] = proto::kSync;
  frame[1] = proto::kToPanel;
  frame[2] = static_cast<uint8_t>(((group & 0x0F) << 4) | (length & 0x0F));
  uint8_t check = frame[1] ^ frame[2];
  for (size_t i = 0; i < length; ++i) {
    frame[3 + i] = payload[i];
    check ^= payload[i];
  }
  frame[3 + length] = check;
  return static_cast<int>(write(front_fd, frame.data(), length + 4)) - 4;
}

int send_plain(uint8_t command, std::span<const uint8_t> args) {
  std::array<uint8_t, kPlainMax> frame{};
  // Arguments past 125 bytes are cut off, which leaves room for header and checksum.
  const size_t count =
      args.size() > kPlainMax - kPlainHeader - 1 ? kPlainMax - kPlainHeader - 1 : args.size();
  frame[0] = command;
  // One argument gives length 4: command 0x20 with 0x81 leaves as 20 04 81 A5.
  frame[1] = static_cast<uint8_t>(count + kPlainHeader + 1);
  if (count > 0) std::memcpy(frame.data() + kPlainHeader, args.data(), count);
  return frontdev_write(frame);
}

void send_plain_reported(Site site, uint8_t command, std::span<const uint8_t> args) {
  // A refused kind or an interrupted write gives 0 and was already reported further down.
  if (send_plain(command, args) < 0) report_write_failure(site);
}

void send_sync_reported(Site site, unsigned group, std::span<const uint8_t> payload) {
  // A payload cut to 12 bytes fails this comparison too, as does a short write.
  if (send_varnok_cmd(group, payload) != static_cast<int>(payload.size())) report_fip_failure(site);
}

void send_plain_code_reported(Site site, uint8_t command, uint8_t code) {
  const uint8_t args[] = {code};
  send_plain_reported(site, command, args);
}

void send_sync_code_reported(Site site, unsigned group, uint8_t code) {
  const uint8_t payload[] = {code};
  send_sync_reported(site, group, payload);
}
