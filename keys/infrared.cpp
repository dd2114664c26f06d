// Key polling over the infrared driver: 4-byte records and a repeat filter.
#include "keys/infrared.h"

#include <fcntl.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdio>

#include "keys/keys.h"
#include "link/link.h"

uint8_t current_key = kNoKey;
uint8_t past_key = kNoKey;
uint8_t tmp_key = kNoKey;
int32_t bPressKey;
int32_t gIrTimeDiff;
struct timeval ir_key_time;

namespace {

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

// Read through clock_gettime, as every other clock of the library is: one
// C library entry fewer for the box to bind.
timeval time_of_day() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return {now.tv_sec, static_cast<suseconds_t>(now.tv_nsec / 1000)};
}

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
    ir_key_time = time_of_day();
  }
  bPressKey = raw == kReleased ? 0 : 1;
}

// A held repeating key comes back once it has been held past the repeat delay.
void filter_repeating(const timeval &now) {
  if (current_key != past_key) return;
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

}  // namespace

void ir_repeat_filter(const timeval &now) {
  if (repeats(tmp_key))
    filter_repeating(now);
  else
    filter_once();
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
    ir_repeat_filter(time_of_day());
  }
  past_key = current_key;
  return current_key;
}

void reset_infrared_state() {
  current_key = kNoKey;
  past_key = kNoKey;
  tmp_key = kNoKey;
  bPressKey = 0;
  gIrTimeDiff = 0;
  ir_key_time = {};
}
