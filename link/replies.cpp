// Replies of the controller: acknowledgements, identity and fitted devices.
#include <strings.h>
#include <sys/select.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "link/link.h"
#include "link/protocol.h"
#include "link/reply_dispatch.h"
#include "link/report.h"

namespace {

constexpr long kAckWaitUs = 40000;
constexpr size_t kReplyMax = 10;
constexpr uint8_t kVersionFormLength = 5;

struct Identity {
  const char *tag;
  const char *line;
  const char *command;
};

// Tested in this order; the first tag that matches decides.
constexpr Identity kIdentities[] = {
    {"KOLM", "Micom Project KOLM", "touch /tmp/.front_kolm"},
    {"BREVA", "Micom Project BREVA", "touch /tmp/.front_breva"},
    {"ZBRZN", "Micom Project ZB50S_RZN Front", "touch /tmp/.front_rzn"},
};

struct Device {
  uint8_t bit;
  const char *line;
  const char *command;
};

constexpr Device kDevices[] = {
    {0x01, "HDD Detected", "touch /tmp/HAVE_HDD"},
    {0x02, "RF Detected", "touch /tmp/HAVE_RF"},
    {0x04, "SCART Detected", "touch /tmp/HAVE_SCART"},
};

// Marker files are best effort: other programs test for them, nobody waits.
void run_marker(const char *command) {
  std::fflush(stdout);
  int ignored = std::system(command);
  (void)ignored;
}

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
      run_marker(id.command);
      return;
    }
  }
  if (reply.size() >= 4 && reply[1] == kVersionFormLength) {
    std::printf("PCB Version : 0x%x\n", reply[2]);
    std::printf("Micom Version : 0x%x\n", reply[3]);
    run_marker("touch /tmp/.front_old");
    return;
  }
  run_marker("touch /tmp/.front_unknown");
}

void report_devices(uint8_t bits) {
  for (const Device &device : kDevices) {
    if ((bits & device.bit) == 0) continue;
    std::printf("%s\n", device.line);
    run_marker(device.command);
  }
}

int frontdev_read() {
  if (received_room() == 0) {
    uint8_t scratch[kRecvBufSize];
    ssize_t ignored = read(front_fd, scratch, sizeof scratch);
    (void)ignored;
    return 1;
  }
  uint8_t area[kRecvBufSize];
  const ssize_t n = read(front_fd, area, received_room());
  if (n < 0) {
    if (errno == EINTR || errno == EAGAIN) {
      report_to(stderr, "frontdev_read", 778, "EINTR or EAGAIN error in IR_REM\n");
      return 0;
    }
    return -1;
  }
  if (n == 0) return 0;
  append_received(std::span<const uint8_t>(area, static_cast<size_t>(n)));
  return 1;
}

int frontdev_ack() {
  std::array<uint8_t, kReplyMax> reply{};
  FD_ZERO(&rset);
  if (front_fd >= 0) FD_SET(front_fd, &rset);
  timeval wait{0, kAckWaitUs};
  if (select(front_fd + 1, &rset, nullptr, nullptr, &wait) > 0 && FD_ISSET(front_fd, &rset)) {
    if (read(front_fd, reply.data(), reply.size()) < 0 && (errno == EINTR || errno == EAGAIN)) {
      report_to(stderr, "frontdev_ack", 828, "EINTR or EAGAIN error in IR_REM\n");
      reply.fill(0);
    }
  }
  const Reply r = reply_of(reply, Listener::reply_wait);
  report_reply(r, reply);
  switch (r.is) {
    case ReplyIs::identity:
      return 0;
    case ReplyIs::unknown:
      std::fprintf(stderr, "Fail to Receive ACK %02x\n", r.head);
      return r.status;
    default:
      return r.status;
  }
}

namespace {

// Kind 7 asks with a plain frame and may wait; kind 8 asks with a
// synchronised frame and never waits, its answer reaching the key parser.
int identification_request(uint8_t command, unsigned group, int wait, const char *op,
                           int plain_number, int sync_number) {
  switch (finfo.stb) {
    case 7:
      send_plain_reported(op, plain_number, command, {});
      return wait != 0 ? frontdev_ack() : 0;
    case 8:
      send_sync_code_reported(op, sync_number, group, proto::kQuery);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

int front_version_check(int wait) {
  return identification_request(proto::kCmdVersion, proto::kGroupIcons, wait,
                                "front_version_check", 3334, 3351);
}

int front_device_check(int wait) {
  return identification_request(proto::kCmdDevices, proto::kGroupDevices, wait,
                                "front_device_check", 3369, 3387);
}

void get_board_status_zb50() {
  send_plain_reported("get_board_status_zb50", 943, proto::kCmdDevices, {});
}

void get_board_status_zb40() {
  send_sync_code_reported("get_board_status_zb40", 959, proto::kGroupDevices, proto::kQuery);
}
