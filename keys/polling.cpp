// Key polling: MainGetKey over the serial line or the infrared driver.
#include <fcntl.h>
#include <sys/select.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "keys/keys.h"
#include "link/link.h"
#include "link/protocol.h"
#include "link/report.h"

uint8_t current_key = kNoKey;
uint8_t past_key = kNoKey;
uint8_t tmp_key = kNoKey;
int32_t bPressKey;
int32_t gIrTimeDiff;
struct timeval ir_key_time;

namespace {

// ---- Serial line ----

constexpr long kSerialWaitUs = 20000;
constexpr long kUsPerSecond = 1000000;
constexpr int kStatusByte = 2;

// A mode report is the controller's own event, not a raw code: it bypasses keys.
uint8_t take_mode_report(uint8_t code, const char *line) {
  std::printf("%s\n", line);
  pending_key = code;
  key_ready = 1;
  key_event = kEventRemotePress;
  return take_pending_key();
}

void append_key_data(std::span<const uint8_t> data) {
  const int n = static_cast<int>(data.size());
  if (gKbdLen + n < kRecvBufSize) {
    std::memcpy(gKbdBuf + gKbdLen, data.data(), data.size());
    gKbdLen += n;
  }
  process_kbdbuf();
  current_key = take_pending_key();
}

// The first byte names the whole read; only key data is split into frames.
void dispatch_read(std::span<const uint8_t> area, size_t n) {
  const uint8_t status = area[kStatusByte];
  switch (area[0]) {
    case proto::kReplyAck:
      report_ack_status(status);
      return;
    case proto::kReplyKey:
      append_key_data(area.first(n));
      return;
    case proto::kReplyMode:
      if (status == proto::kModeNormal) current_key = take_mode_report(kReportNormal, "Normal Mode");
      if (status == proto::kModeSleep) current_key = take_mode_report(kReportSleep, "Sleep Mode");
      return;
    case proto::kReplyIdentity:
      report_identity(area);
      return;
    case proto::kReplyDevices:
      report_devices(status);
      return;
    default:
      std::fprintf(stderr, "Wrong Header.0x%02x\n", area[0]);
      return;
  }
}

long elapsed_us(const timespec &since) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - since.tv_sec) * kUsPerSecond + (now.tv_nsec - since.tv_nsec) / 1000;
}

// A line that fails or has ended answers at once; the caller's loop still
// needs its 20 ms pace.
void keep_pace(const timespec &start) {
  const long left = kSerialWaitUs - elapsed_us(start);
  if (left > 0) usleep(static_cast<useconds_t>(left));
}

int serial_result() {
  switch (finfo.stb) {
    case 7: case 8: return static_cast<uint16_t>((key_event << 8) | current_key);
    default: return current_key;
  }
}

int get_serial_key() {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  current_key = kNoKey;
  rset = fdset;
  timeval wait{0, kSerialWaitUs};
  if (select(maxSock + 1, &rset, nullptr, nullptr, &wait) <= 0 || front_fd < 0 ||
      !FD_ISSET(front_fd, &rset))
    return serial_result();
  std::array<uint8_t, kRecvBufSize> area{};
  const ssize_t n = read(front_fd, area.data(), area.size());
  if (n <= 0) {
    if (n < 0)
      report_to(stdout, "MainGetKey", 2796, "keystatus < 0\n");
    else
      report_to(stdout, "MainGetKey", 2799, "no data\n");
    keep_pace(start);
    return serial_result();
  }
  dispatch_read(area, static_cast<size_t>(n));
  return serial_result();
}

// ---- Infrared driver ----

constexpr size_t kRecordSize = 4;
constexpr uint8_t kMagicLow = 0xCE;   // magic 0x5FCE, little-endian
constexpr uint8_t kMagicHigh = 0x5F;
constexpr int kRecordRaw = 2;
constexpr uint8_t kReleased = 0xFF;
constexpr useconds_t kHeldPause = 10000;
constexpr useconds_t kOncePause = 10;
constexpr long kRepeatAfterMs = 500;
// Exactly 11 ms also lets a held key through; the box has always behaved so.
constexpr long kRepeatQuirkMs = 11;

// The channel, volume and arrow keys repeat while held.
constexpr uint8_t kRepeatingRaw[] = {64, 65, 66, 67, 73, 74, 75, 76};

using Record = std::array<uint8_t, kRecordSize>;

unsigned long record_value(const Record &r) {
  return static_cast<unsigned long>(r[0]) | static_cast<unsigned long>(r[1]) << 8 |
         static_cast<unsigned long>(r[2]) << 16 | static_cast<unsigned long>(r[3]) << 24;
}

bool repeats(uint8_t raw) {
  for (uint8_t r : kRepeatingRaw)
    if (r == raw) return true;
  return false;
}

uint8_t key_of(uint8_t raw) { return static_cast<uint8_t>(keys[raw]); }

long long ms_of(const timeval &t) {
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_usec / 1000;
}

// Dump mode shows what the driver delivers and decodes nothing.
void dump_record() {
  Record record{};
  if (read(front_fd, record.data(), record.size()) > 0) {
    std::printf("Ir Driver : 0x%08lx\n", record_value(record));
    return;
  }
  std::printf("Ir Driver: nothing\n");
}

bool driver_has_record() {
  if (front_fd < 0) return false;
  fd_set ready;
  FD_ZERO(&ready);
  FD_SET(front_fd, &ready);
  timeval now{0, 0};
  return select(front_fd + 1, &ready, nullptr, nullptr, &now) > 0;
}

// An empty read shows the record area as it stands: zeroed before the read.
void read_record() {
  if (!driver_has_record()) return;
  Record record{};
  if (read(front_fd, record.data(), record.size()) <= 0) {
    std::printf("IR Key(%08lx): nothing\n", record_value(record));
    return;
  }
  const uint8_t raw = record[kRecordRaw];
  if (record[0] == kMagicLow && record[1] == kMagicHigh) {
    current_key = key_of(raw);
    tmp_key = raw;
    gettimeofday(&ir_key_time, nullptr);
  }
  bPressKey = raw == kReleased ? 0 : 1;
}

// A held repeating key comes back once it has been held past the repeat delay.
void filter_repeating() {
  if (current_key != past_key) return;
  timeval now{};
  gettimeofday(&now, nullptr);
  const long long d = ms_of(now) - ms_of(ir_key_time);
  gIrTimeDiff = static_cast<int32_t>(d);
  if (d < kRepeatAfterMs) current_key = kNoKey;
  if (d > kRepeatAfterMs) current_key = key_of(tmp_key);
  if (d == kRepeatQuirkMs) current_key = key_of(tmp_key);
}

void filter_once() {
  if (current_key == past_key && tmp_key != 0 && tmp_key != kReleased) {
    current_key = kNoKey;
    return;
  }
  usleep(kOncePause);
}

int get_ir_key() {
  if ((flags & O_NONBLOCK) != 0)
    dump_record();
  else
    read_record();
  if (bPressKey == 0) {
    current_key = kNoKey;
  } else {
    usleep(kHeldPause);
    if (repeats(tmp_key))
      filter_repeating();
    else
      filter_once();
  }
  past_key = current_key;
  return current_key;
}

}  // namespace

int MainGetKey() {
  if (on_ir_path()) return get_ir_key();
  return get_serial_key();
}

namespace {

constexpr uint8_t kExitKind1 = 21;
constexpr uint8_t kExitKeys[] = {18, 36};

}  // namespace

int is_exit_key(int key) {
  const uint8_t code = static_cast<uint8_t>(key);
  switch (finfo.stb) {
    case 1: return code == kExitKind1 ? 1 : 0;
    default: return code == kExitKeys[0] || code == kExitKeys[1] ? 1 : 0;
  }
}
