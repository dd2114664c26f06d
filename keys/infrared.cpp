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
constexpr uint8_t kMagicLow = 0xCE;  // magic 0x5FCE, little-endian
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
// The same codes as bits above the first: one test in place of a search.
constexpr uint8_t kFirstRepeating = 64;
constexpr uint32_t kRepeatingBits = [] {
  uint32_t bits = 0;
  for (uint8_t raw : kRepeatingRaw) bits |= 1u << (raw - kFirstRepeating);
  return bits;
}();
static_assert(kRepeatingRaw[std::size(kRepeatingRaw) - 1] - kFirstRepeating < 32);
// A key held this long counts as held for ever: its milliseconds still fit 32 bits.
constexpr long kHeldForEverSeconds = 86400;

using Record = std::array<uint8_t, kRecordSize>;

unsigned long record_value(const Record &r) {
  return static_cast<unsigned long>(r[0]) | static_cast<unsigned long>(r[1]) << 8 |
         static_cast<unsigned long>(r[2]) << 16 | static_cast<unsigned long>(r[3]) << 24;
}

bool repeats(uint8_t raw) {
  const unsigned bit = static_cast<unsigned>(raw - kFirstRepeating);
  return bit < 32 && ((kRepeatingBits >> bit) & 1) != 0;
}

uint8_t key_of(uint8_t raw) { return static_cast<uint8_t>(keys[raw]); }

// Read through clock_gettime, as every other clock of the library is: one
// C library entry fewer for the box to bind.
timeval time_of_day() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return {now.tv_sec, static_cast<suseconds_t>(now.tv_nsec / 1000)};
}

// Milliseconds from the last valid record to `now`, each truncated to its
// millisecond first; in 32 bits, which the box computes in a few instructions.
long held_ms(const timeval &now) {
  const long seconds = static_cast<long>(now.tv_sec - ir_key_time.tv_sec);
  if (seconds > kHeldForEverSeconds) return kHeldForEverSeconds * 1000;
  return seconds * 1000 + now.tv_usec / 1000 - ir_key_time.tv_usec / 1000;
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
  const long d = held_ms(now);
  gIrTimeDiff = static_cast<int32_t>(d);
  if (d < kRepeatAfterMs) current_key = kNoKey;
  if (d > kRepeatAfterMs) current_key = key_of(tmp_key);
  if (d == kRepeatQuirkMs) current_key = key_of(tmp_key);
}

void filter_once(KeyPace pace) {
  if (current_key == past_key && tmp_key != 0 && tmp_key != kReleased) {
    current_key = kNoKey;
    return;
  }
  if (pace == KeyPace::paced) usleep(kOncePause);
}

void run_filter(KeyPace pace) {
  if (bPressKey == 0) {
    current_key = kNoKey;
  } else {
    if (pace == KeyPace::paced) usleep(kHeldPause);
    ir_repeat_filter(time_of_day(), pace);
  }
  past_key = current_key;
}

bool dump_mode() { return (flags & O_NONBLOCK) != 0; }

// When the take last gave a key. MainGetKey's pause paces a held key's
// repeats; the take does not pause, so it keeps that pace itself: its
// documented loop, calling again until no key, would otherwise get the held
// key back at every call.
timespec last_given{};

long ms_since(const timespec &then) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec - then.tv_sec) * 1000L +
         (now.tv_nsec - then.tv_nsec) / 1000000L;
}

bool repeat_not_due() {
  return bPressKey != 0 && repeats(tmp_key) &&
         ms_since(last_given) < static_cast<long>(kHeldPause / 1000);
}

void note_given() { clock_gettime(CLOCK_MONOTONIC, &last_given); }

}  // namespace

void ir_repeat_filter(const timeval &now, KeyPace pace) {
  if (repeats(tmp_key))
    filter_repeating(now);
  else
    filter_once(pace);
}

// An empty read shows the record area as it stands: zeroed before the read.
// To the take, a driver that is readable and gives nothing has gone away (a
// FIFO whose writer left).
int ir_key(KeyPace pace) {
  const bool take = pace == KeyPace::unpaced;
  if (dump_mode()) {
    dump_record();
  } else {
    const RecordRead got = read_record();
    if (got == RecordRead::empty) {
      if (take) return FRONTPANEL_LINE_FAILED;
      std::printf("IR Key(%08lx): nothing\n", 0UL);
    }
    // Not yet: this call gives no key, as the filter's variables then say
    // (past_key holds the last result); the call that is due repeats it.
    if (take && got == RecordRead::none && repeat_not_due()) {
      current_key = kNoKey;
      past_key = kNoKey;
      return kNoKey;
    }
  }
  run_filter(pace);
  if (take && current_key != kNoKey) note_given();
  return current_key;
}

// While a repeating key is held the filter decides at each call whether it
// comes back, in dump mode too; a caller of the take is asked for the pace
// MainGetKey keeps then, its 10 ms pause, and the take gives the key again
// only once that much has passed since it last gave one.
int ir_timeout_ms() {
  if (front_fd < 0 || bPressKey == 0 || !repeats(tmp_key)) return -1;
  return static_cast<int>(kHeldPause / 1000);
}

void reset_infrared_state() {
  current_key = kNoKey;
  past_key = kNoKey;
  tmp_key = kNoKey;
  bPressKey = 0;
  gIrTimeDiff = 0;
  ir_key_time = {};
  last_given = {};
}
