// Replies of the controller: acknowledgements, identity and fitted devices.
#include <strings.h>
#include <sys/select.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "link/link.h"
#include "link/markers.h"
#include "link/protocol.h"
#include "link/reply_dispatch.h"
#include "link/report.h"

namespace {

constexpr long kAckWaitUs = 40000;
constexpr size_t kReplyMax = 10;
constexpr uint8_t kVersionFormLength = 5;

// The texts are held in the rows themselves: a pointer in a table costs the
// shared library a relocation each.
struct Identity {
  char tag[6];
  char line[32];
  char marker[13];  // file name in the marker folder
};

// Tested in this order; the first tag that matches decides.
constexpr Identity kIdentities[] = {
    {"KOLM", "Micom Project KOLM", ".front_kolm"},
    {"BREVA", "Micom Project BREVA", ".front_breva"},
    {"ZBRZN", "Micom Project ZB50S_RZN Front", ".front_rzn"},
};

struct Device {
  uint8_t bit;
  char line[15];
  char marker[11];  // file name in the marker folder
};

constexpr Device kDevices[] = {
    {0x01, "HDD Detected", "HAVE_HDD"},
    {0x02, "RF Detected", "HAVE_RF"},
    {0x04, "SCART Detected", "HAVE_SCART"},
};

bool tag_matches(std::span<const uint8_t> reply, const char *tag) {
  const size_t n = std::strlen(tag);
  if (reply.size() < 2 + n) return false;
  return strncasecmp(reinterpret_cast<const char *>(reply.data() + 2), tag, n) == 0;
}

}  // namespace

void report_ack_status(uint8_t status) {
  if (status >= proto::kStatusFirst && status <= proto::kStatusLast) {
    std::printf("P_STATUS = 0x%x\n", status);
    return;
  }
  switch (status) {
    case proto::kAckSuccess: return;
    case proto::kAckRejected: std::fprintf(stderr, "Command Fail\n"); return;
    case proto::kAckBadChecksum: std::fprintf(stderr, "Checksum Error\n"); return;
    default: std::fprintf(stderr, "Wrong ACK(0x10)\n"); return;
  }
}

void report_identity(std::span<const uint8_t> reply) {
  for (const Identity &id : kIdentities) {
    if (tag_matches(reply, id.tag)) {
      std::printf("%s\n", id.line);
      touch_marker(id.marker);
      return;
    }
  }
  if (reply.size() >= 4 && reply[1] == kVersionFormLength) {
    std::printf("PCB Version : 0x%x\n", reply[2]);
    std::printf("Micom Version : 0x%x\n", reply[3]);
    touch_marker(".front_old");
    return;
  }
  touch_marker(".front_unknown");
}

void report_devices(uint8_t bits) {
  for (const Device &device : kDevices) {
    if ((bits & device.bit) == 0) continue;
    std::printf("%s\n", device.line);
    touch_marker(device.marker);
  }
}

// Straight into the receive buffer, as far as it has room; a full buffer
// still takes a read off the line, and drops it.
int frontdev_read() {
  uint8_t scratch[kRecvBufSize];
  const size_t room = received_room();
  uint8_t *into = room == 0 ? scratch : gKbdBuf + received_bytes().size();
  const ssize_t n = read(front_fd, into, room == 0 ? sizeof scratch : room);
  if (room == 0) return 1;
  if (n < 0) {
    if (errno == EINTR || errno == EAGAIN) {
      report(site::kReadInterrupted, "EINTR or EAGAIN error in IR_REM\n");
      return 0;
    }
    return -1;
  }
  if (n == 0) return 0;
  gKbdLen += static_cast<int32_t>(n);
  return 1;
}

int frontdev_ack() {
  std::array<uint8_t, kReplyMax> reply{};
  if (device_readable(kAckWaitUs)) {
    // A read that fails transfers nothing: the reply stays zeroed.
    if (read(front_fd, reply.data(), reply.size()) < 0 && (errno == EINTR || errno == EAGAIN))
      report(site::kAckInterrupted, "EINTR or EAGAIN error in IR_REM\n");
  }
  const Reply r = reply_of(reply);
  report_reply(r, reply);
  switch (r.is) {
    case ReplyIs::identity: return 0;
    case ReplyIs::unknown:
      std::fprintf(stderr, "Fail to Receive ACK %02x\n", r.head);
      return r.status;
    default: return r.status;
  }
}

namespace {

// Kind 7 asks with a plain frame and may wait; kind 8 asks with a
// synchronised frame and never waits, its answer reaching the key parser.
int identification_request(uint8_t command, unsigned group, int wait, Site plain, Site sync) {
  if (!traits().identifies) return 0;
  if (traits().frames == Frames::plain) {
    send_plain_reported(plain, command, {});
    return wait != 0 ? frontdev_ack() : 0;
  }
  send_sync_code_reported(sync, group, proto::kQuery);
  return 1;
}

}  // namespace

int front_version_check(int wait) {
  return identification_request(proto::kCmdVersion, proto::kGroupIcons, wait, site::kVersionPlain,
                                site::kVersionSync);
}

int front_device_check(int wait) {
  return identification_request(proto::kCmdDevices, proto::kGroupDevices, wait, site::kDevicesPlain,
                                site::kDevicesSync);
}

void get_board_status_zb50() {
  send_plain_reported(site::kBoardStatusPlain, proto::kCmdDevices, {});
}

void get_board_status_zb40() {
  send_sync_code_reported(site::kBoardStatusSync, proto::kGroupDevices, proto::kQuery);
}
