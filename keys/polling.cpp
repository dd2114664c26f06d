// Key polling: MainGetKey over the serial line or the infrared driver.
#include <sys/select.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "keys/dialect_plain.h"
#include "keys/infrared.h"
#include "keys/keys.h"
#include "keys/scan.h"
#include "link/link.h"
#include "link/protocol.h"
#include "link/reply_dispatch.h"
#include "link/report.h"

namespace {

constexpr long kSerialWaitUs = 20000;

// Key polling judges the first byte of a read; the EEPROM read appends
// whatever came and leaves every byte to the dialect.
enum class ReadIs : uint8_t { key_poll, raw_append };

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

// Kind 7's rule for a read that begins with no head its controller sends:
// the whole read is noise. Everywhere else, and behind a partial frame, the
// bytes go to the board's dialect, which knows every head, replies among
// them: what the bytes mean does not hang on where the UART cut them.
bool foreign_read(std::span<const uint8_t> read) {
  if (!traits().drops_foreign_reads || gKbdLen > 0) return false;
  return !keyscan::PlainModeKeys{}.knows_header(read[0]);
}

// The reader's area: one read's size.
using ReadArea = std::array<uint8_t, kRecvBufSize>;

// A board without a key parser (kinds 5 and 6 on the serial line, with
// front model 2) still hears the reply that begins a read, by its first byte.
void hear_reply(std::span<const uint8_t> read) {
  std::array<uint8_t, kRecvBufSize> area{};
  std::memcpy(area.data(), read.data(), read.size() < area.size() ? read.size() : area.size());
  const Reply reply = reply_of(area);
  switch (reply.is) {
    case ReplyIs::mode_report:
      if (!keyscan::is_mode_byte(reply.status)) return;
      std::printf("%s Mode\n", reply.status == proto::kModeNormal ? "Normal" : "Sleep");
      post_mode_report(reply.status == proto::kModeNormal ? kReportNormal : kReportSleep);
      return;
    case ReplyIs::unknown:
      if (reply.head == proto::kReplyKey) {
        take_key_data(read);
        return;
      }
      std::fprintf(stderr, "Wrong Header.0x%02x\n", reply.head);
      return;
    default: report_reply(reply, area); return;
  }
}

void dispatch_read(std::span<const uint8_t> read, ReadIs who) {
  if (keyscan::dialect_of(family()) == keyscan::DialectIs::none) {
    hear_reply(read);
    return;
  }
  if (who == ReadIs::key_poll && foreign_read(read)) {
    std::fprintf(stderr, "Wrong Header.0x%02x\n", read[0]);
    return;
  }
  take_key_data(read);
}

// A line that fails or has ended answers at once; the caller's loop still
// needs its 20 ms pace, which is what the wait left.
void keep_pace(const timeval &left) { usleep(static_cast<useconds_t>(left.tv_usec)); }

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
// what came goes to the board's dialect.
LineRead read_and_dispatch(ReadIs who) {
  ReadArea area{};
  const ssize_t n = read(front_fd, area.data(), area.size());
  if (n == 0) return LineRead::ended;
  if (n < 0) return errno == EINTR || errno == EAGAIN ? LineRead::nothing : LineRead::failed;
  dispatch_read(std::span<const uint8_t>(area.data(), static_cast<size_t>(n)), who);
  return LineRead::dispatched;
}

// The lines MainGetKey and the EEPROM read print for a read that gave nothing.
bool reported(LineRead got, Site failed, Site no_data) {
  switch (got) {
    case LineRead::dispatched: return true;
    case LineRead::ended: report_to(stdout, no_data, "no data\n"); return false;
    case LineRead::nothing:
    case LineRead::failed: break;
  }
  report_to(stdout, failed, "keystatus < 0\n");
  return false;
}

// MainGetKey waits up to 20 ms for the line and keeps that pace when the
// line fails; the take asks the line once and says what happened. An event
// already queued is handed over at once: the line waits for the next call.
int serial_key(KeyPace pace) {
  current_key = kNoKey;
  if (queued_key_events() > 0) return deliver();
  // Linux's select leaves in `wait` the time it did not sleep.
  timeval wait{0, kSerialWaitUs};
  // The take asks the device alone, not the public wait sets a caller may have changed.
  if (pace == KeyPace::paced ? line_readable(wait) : readable_now()) {
    const LineRead got = read_and_dispatch(ReadIs::key_poll);
    if (pace == KeyPace::unpaced && (got == LineRead::failed || got == LineRead::ended))
      return FRONTPANEL_LINE_FAILED;
    if (pace == KeyPace::paced && !reported(got, site::kPollFailed, site::kPollNoData))
      keep_pace(wait);
  }
  return deliver();
}

// One body for both: the box keeps one copy of the key path.
[[gnu::noinline]] int next_key(KeyPace pace) {
  return on_ir_path() ? ir_key(pace) : serial_key(pace);
}

}  // namespace

int MainGetKey() { return next_key(KeyPace::paced); }

int frontpanel_take_key() { return next_key(KeyPace::unpaced); }

int frontpanel_timeout() {
  if (on_ir_path()) return ir_timeout_ms();
  return queued_key_events() > 0 ? 0 : -1;
}

bool read_key_data_reported(Site failed, Site no_data) {
  return reported(read_and_dispatch(ReadIs::raw_append), failed, no_data);
}

int is_exit_key(int key) {
  const uint8_t code = static_cast<uint8_t>(key);
  const BoardKind &row = board();
  return code == row.exit_keys[0] || code == row.exit_keys[1] ? 1 : 0;
}
