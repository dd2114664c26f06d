// Key polling: MainGetKey over the serial line or the infrared driver.
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "keys/infrared.h"
#include "keys/keys.h"
#include "keys/scan.h"
#include "link/link.h"
#include "link/protocol.h"
#include "link/reply_dispatch.h"
#include "link/report.h"

namespace {

constexpr long kSerialWaitUs = 20000;
constexpr long kUsPerSecond = 1000000;

// Key data goes into the receive buffer as far as it fits; the parser then
// makes room by taking the whole frames, until the read is used up or one
// incomplete frame holds the whole buffer.
void take_key_data(std::span<const uint8_t> data) {
  size_t used = append_received(data);
  process_kbdbuf();
  while (used < data.size()) {
    const size_t n = append_received(data.subspan(used));
    if (n == 0) return;
    used += n;
    process_kbdbuf();
  }
}

// A mode report is the controller's own event, not a raw code: it bypasses keys.
void take_mode_report(uint8_t mode) {
  switch (mode) {
    case proto::kModeNormal:
      std::printf("Normal Mode\n");
      post_mode_report(kReportNormal);
      return;
    case proto::kModeSleep:
      std::printf("Sleep Mode\n");
      post_mode_report(kReportSleep);
      return;
    default:
      return;
  }
}

// Bytes behind a partial frame that the parser kept belong to it, whatever
// they begin with (a UART read can end inside a frame).
bool holds_partial_frame() {
  return gKbdLen > 0 && keyscan::dialect_of(family()) != keyscan::DialectIs::none;
}

// Reply by reply: the first byte names what follows, and the bytes behind
// a reply's frame are looked at as if they began a read of their own.
void dispatch_read(std::span<const uint8_t> read) {
  while (!read.empty()) {
    if (holds_partial_frame()) {
      take_key_data(read);
      return;
    }
    // The replies are read as the controller's firmware sends them: in a
    // zeroed area, so a short read shows zeros past its end.
    std::array<uint8_t, kRecvBufSize> area{};
    std::memcpy(area.data(), read.data(), read.size());
    const Reply reply = reply_of(area, Listener::key_poll);
    switch (reply.is) {
      case ReplyIs::key_data:
        take_key_data(read);
        return;
      case ReplyIs::unknown:
        std::fprintf(stderr, "Wrong Header.0x%02x\n", reply.head);
        return;
      case ReplyIs::mode_report:
        take_mode_report(reply.status);
        break;
      default:
        report_reply(reply, area);
        break;
    }
    read = after_reply(read);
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

// The oldest queued event, with its own event kind where the family reports kinds.
int deliver() {
  const KeyEvent e = take_key_event();
  current_key = e.code;
  if (traits().events_carry_kind) return static_cast<uint16_t>((e.kind << 8) | e.code);
  return e.code;
}

enum class LineRead : uint8_t { dispatched, nothing, failed, ended };

// The one reader of key data: whatever asks (a key take, MainGetKey, the
// EEPROM read), the line is read once as far as one read area goes, and
// what came is dispatched reply by reply.
LineRead read_and_dispatch() {
  std::array<uint8_t, kRecvBufSize> area{};
  const ssize_t n = read(front_fd, area.data(), area.size());
  if (n == 0) return LineRead::ended;
  if (n < 0) return errno == EINTR || errno == EAGAIN ? LineRead::nothing : LineRead::failed;
  dispatch_read(std::span<const uint8_t>(area.data(), static_cast<size_t>(n)));
  return LineRead::dispatched;
}

// The lines MainGetKey and the EEPROM read print for a read that gave nothing.
bool read_reported(Site failed, Site no_data) {
  switch (read_and_dispatch()) {
    case LineRead::dispatched: return true;
    case LineRead::ended: report_to(stdout, no_data, "no data\n"); return false;
    case LineRead::nothing:
    case LineRead::failed: break;
  }
  report_to(stdout, failed, "keystatus < 0\n");
  return false;
}

// An event already queued is handed over at once: the line waits for the
// next call.
int get_serial_key() {
  current_key = kNoKey;
  if (queued_key_events() > 0) return deliver();
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  timeval wait{0, kSerialWaitUs};
  if (line_readable(wait) && !read_reported(site::kPollFailed, site::kPollNoData)) keep_pace(start);
  return deliver();
}

int take_serial_key() {
  current_key = kNoKey;
  if (queued_key_events() > 0) return deliver();
  if (readable_now()) {
    const LineRead got = read_and_dispatch();
    if (got == LineRead::failed || got == LineRead::ended) return FRONTPANEL_LINE_FAILED;
  }
  return deliver();
}

}  // namespace

int MainGetKey() {
  if (on_ir_path()) return get_ir_key(IrPace::paced);
  return get_serial_key();
}

int frontpanel_take_key() {
  if (on_ir_path()) return take_ir_key();
  return take_serial_key();
}

int frontpanel_timeout() {
  if (on_ir_path()) return ir_timeout_ms();
  return queued_key_events() > 0 ? 0 : -1;
}

bool read_key_data_reported(Site failed, Site no_data) { return read_reported(failed, no_data); }

int is_exit_key(int key) {
  const uint8_t code = static_cast<uint8_t>(key);
  const BoardKind &row = board();
  return code == row.exit_keys[0] || code == row.exit_keys[1] ? 1 : 0;
}
