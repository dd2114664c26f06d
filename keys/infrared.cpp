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

enum class RecordRead : uint8_t { none, taken, empty };

RecordRead read_record() {
  if (!readable_now()) return RecordRead::none;
  Record record{};
  if (read(front_fd, record.data(), record.size()) <= 0) return RecordRead::empty;
  const uint8_t raw = record[kRecordRaw];
  if (record[0] == kMagicLow && record[1] == kMagicHigh) {
    current_key = key_of(raw);
    tmp_key = raw;
    ir_key_time = time_of_day();
  }
  bPressKey = raw == kReleased ? 0 : 1;
  return RecordRead::taken;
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

void filter_once(IrPace pace) {
  if (current_key == past_key && tmp_key != 0 && tmp_key != kReleased) {
    current_key = kNoKey;
    return;
  }
  if (pace == IrPace::paced) usleep(kOncePause);
}

void run_filter(IrPace pace) {
  if (bPressKey == 0) {
    current_key = kNoKey;
  } else {
    if (pace == IrPace::paced) usleep(kHeldPause);
    ir_repeat_filter(time_of_day(), pace);
  }
  past_key = current_key;
}

bool dump_mode() { return (flags & O_NONBLOCK) != 0; }

// An empty read shows the record area as it stands: zeroed before the read.
void read_record_reported() {
  if (read_record() != RecordRead::empty) return;
  const Record zeroed{};
  std::printf("IR Key(%08lx): nothing\n", record_value(zeroed));
}

}  // namespace


void ir_repeat_filter(const timeval &now, IrPace pace) {
  if (repeats(tmp_key))
    filter_repeating(now);
  else
    filter_once(pace);
}

int get_ir_key(IrPace pace) {
  if (dump_mode())
    dump_record();
  else
    read_record_reported();
  run_filter(pace);
  return current_key;
}

// The driver gives nothing though it was readable: a FIFO whose writer left,
// a driver that went away.
int take_ir_key() {
  if (dump_mode()) return get_ir_key(IrPace::unpaced);
  if (read_record() == RecordRead::empty) return FRONTPANEL_LINE_FAILED;
  run_filter(IrPace::unpaced);
  return current_key;
}

// MainGetKey paces a held key by its 10 ms pause; a caller of the take is
// asked for the same pace once the key repeats.
int ir_timeout_ms() {
  if (front_fd < 0 || dump_mode() || bPressKey == 0 || !repeats(tmp_key)) return -1;
  const long long held = ms_of(time_of_day()) - ms_of(ir_key_time);
  if (held > kRepeatAfterMs) return static_cast<int>(kHeldPause / 1000);
  return static_cast<int>(kRepeatAfterMs + 1 - held);
}

void reset_infrared_state() {
  current_key = kNoKey;
  past_key = kNoKey;
  tmp_key = kNoKey;
  bPressKey = 0;
  gIrTimeDiff = 0;
  ir_key_time = {};
}
