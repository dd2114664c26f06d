// MainGetKey and the key take on the infrared driver: records of any length
// and content, in decoding mode and in dump mode, through a pipe standing in
// for the driver.
//
// Input: one byte choosing the kind (5 or 6), the mode and the call (bit 2:
// frontpanel_take_key, which leaves out MainGetKey's pauses), then steps, each a
// header byte (its value modulo 5: bytes the driver delivers before the call,
// 0 to 4) and those bytes.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "harness.h"
#include "keys/infrared.h"
#include "keys/keys.h"
#include "link/link.h"

namespace {

constexpr int kMaxRecord = 4;
constexpr uint8_t kMagicLow = 0xCE;
constexpr uint8_t kMagicHigh = 0x5F;
constexpr uint8_t kReleased = 0xFF;

int driver_out = -1;  // the harness writes records here; front_fd reads them
int (*get_key)() = MainGetKey;
constexpr uint8_t kUseTake = 4;

size_t driver_unread() {
  int n = 0;
  ioctl(front_fd, FIONREAD, &n);
  return static_cast<size_t>(n);
}

void deliver(std::span<const uint8_t> record) {
  if (record.empty()) return;
  const ssize_t n = write(driver_out, record.data(), record.size());
  FUZZ_CHECK(n == static_cast<ssize_t>(record.size()), "driver pipe took %zd of %zu", n,
             record.size());
}

struct IrState {
  uint8_t tmp;
  int32_t pressed;
  timeval time;
};

IrState ir_state() { return {tmp_key, bPressKey, ir_key_time}; }

int step(std::span<const uint8_t> record, bool dump) {
  const IrState before = ir_state();
  deliver(record);
  const int result = get_key();
  FUZZ_CHECK(result >= 0 && result <= 255, "infrared result %d", result);
  FUZZ_CHECK(result == current_key && past_key == current_key,
             "result %d, current_key %d, past_key %d", result, current_key, past_key);
  FUZZ_CHECK(bPressKey == 0 || bPressKey == 1, "bPressKey %d", bPressKey);
  if (bPressKey == 0) FUZZ_CHECK(result == kNoKey, "no key held, yet key %d", result);
  FUZZ_CHECK(driver_unread() == 0, "%zu bytes of one record left in the driver", driver_unread());
  if (dump) {
    const IrState after = ir_state();
    FUZZ_CHECK(after.tmp == before.tmp && after.pressed == before.pressed &&
                   after.time.tv_sec == before.time.tv_sec &&
                   after.time.tv_usec == before.time.tv_usec,
               "dump mode changed the key state");
    return result;
  }
  if (record.size() == kMaxRecord) {
    FUZZ_CHECK(bPressKey == (record[2] != kReleased ? 1 : 0), "record code %02x left bPressKey %d",
               record[2], bPressKey);
    if (record[0] == kMagicLow && record[1] == kMagicHigh)
      FUZZ_CHECK(tmp_key == record[2], "record code %02x left tmp_key %d", record[2], tmp_key);
  }
  return result;
}

// A release, then a press of raw 33 (non-repeating): the press comes at once,
// its repeat is held back.
void check_resync() {
  static constexpr uint8_t kRelease[] = {kMagicLow, kMagicHigh, kReleased, 0};
  static constexpr uint8_t kPress[] = {kMagicLow, kMagicHigh, 33, 0};
  const uint8_t key = static_cast<uint8_t>(keys[33]);
  int r = step(kRelease, false);
  FUZZ_CHECK(r == kNoKey, "release record gave %d", r);
  r = step(kPress, false);
  FUZZ_CHECK(r == key, "press record after a release gave %d, want %d", r, key);
  r = step(kPress, false);
  FUZZ_CHECK(r == kNoKey, "second record of a non-repeating key gave %d", r);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  harness_init();
  int ends[2];
  if (pipe(ends) != 0) fail("pipe: %s", std::strerror(errno));
  front_fd = ends[0];
  driver_out = ends[1];
  maxSock = front_fd;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Input in(data, size);
  const uint8_t choice = in.byte();
  const bool dump = (choice & 2) != 0;
  get_key = (choice & kUseTake) != 0 ? frontpanel_take_key : MainGetKey;
  select_board(static_cast<uint8_t>(5 + (choice & 1)), 1);
  finfo.path = ir_device_path;
  // The driver is opened with flags: O_NONBLOCK selects dump mode.
  flags = dump ? O_NONBLOCK : 0;
  fcntl(front_fd, F_SETFL, flags);
  uint8_t stale[64];
  while (driver_unread() > 0 && read(front_fd, stale, sizeof stale) > 0) {
  }

  while (!in.empty()) {
    const uint8_t header = in.byte();
    step(in.take(header % (kMaxRecord + 1)), dump);
  }
  if (!dump) check_resync();
  return 0;
}
