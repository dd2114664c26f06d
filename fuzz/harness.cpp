#include "harness.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "front/reset.h"
#include "keys/keys.h"
#include "link/link.h"

// The library paces the line with usleep: 10 ms around every plain frame,
// 100 ms after an EEPROM write, 10 ms per held infrared key. A fuzzer has no
// line to pace, so this strong definition in the fuzzer binary takes the
// place of the C library's. sleep() is left alone: libFuzzer's own watchdog
// thread paces itself with it, and the library sleeps only in the start-ups
// and the EEPROM read, which no target runs.
extern "C" int usleep(useconds_t) { return 0; }

// The library runs the standby and wake-up scripts through the shell; a
// fuzzer must run none of them. Any other command (libFuzzer's own, in its
// merge and fork modes) still runs.
extern "C" int system(const char *command) {
  static constexpr const char *kLibraryCommands[] = {"sh /DISK2/"};
  if (command != nullptr) {
    for (const char *prefix : kLibraryCommands)
      if (std::strncmp(command, prefix, std::strlen(prefix)) == 0) return 0;
  }
  using SystemFn = int (*)(const char *);
  static const auto real = reinterpret_cast<SystemFn>(dlsym(RTLD_NEXT, "system"));
  return real != nullptr ? real(command) : -1;
}

namespace {

int report_fd = STDERR_FILENO;
int controller_fd = -1;
std::string marker_folder;

void remove_marker_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(marker_folder, ignored);
}

// The marker files the replies make go to a folder of the fuzzer's own,
// never to this machine's /tmp.
void use_own_marker_folder() {
  char dir[] = "/tmp/front_fuzz_markers_XXXXXX";
  if (mkdtemp(dir) == nullptr) fail("mkdtemp: %s", std::strerror(errno));
  marker_folder = dir;
  setenv("FRONT_MARKER_DIR", dir, 1);
  std::atexit(remove_marker_folder);
}

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

void fail(const char *format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  dprintf(report_fd, "==fuzz== invariant broken: %s\n", line);
  std::abort();
}

void harness_init() {
  // -close_fd_mask=3 silences the library's console lines; findings still
  // need a stream.
  const int copy = dup(STDERR_FILENO);
  if (copy >= 0) report_fd = copy;
  use_own_marker_folder();
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) fail("socketpair: %s", std::strerror(errno));
  front_fd = ends[0];
  controller_fd = ends[1];
  set_nonblocking(front_fd);
  set_nonblocking(controller_fd);
  maxSock = front_fd;
  FD_ZERO(&fdset);
  FD_SET(front_fd, &fdset);
}

void wire_send(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  const ssize_t n = write(controller_fd, bytes.data(), bytes.size());
  FUZZ_CHECK(n == static_cast<ssize_t>(bytes.size()), "wire_send wrote %zd of %zu", n,
             bytes.size());
}

size_t wire_unread() {
  int n = 0;
  ioctl(front_fd, FIONREAD, &n);
  return static_cast<size_t>(n);
}

Bytes wire_collect() {
  Bytes out;
  uint8_t chunk[4096];
  for (;;) {
    const ssize_t n = read(controller_fd, chunk, sizeof chunk);
    if (n <= 0) return out;
    out.insert(out.end(), chunk, chunk + n);
  }
}

void select_board(uint8_t stb, uint8_t model) {
  // The wire outlives the inputs: the reset must not close it.
  const int wire = front_fd;
  front_fd = -1;
  reset_front_state();
  front_fd = wire;
  maxSock = wire;
  register_descriptor();

  finfo.model = model;
  finfo.stb = stb;
  finfo.skip_init = 1;
  finfo.min_frame = (model == 2 || stb == 7) ? 4 : 5;
  finfo.path = serial_device_path;
  init_keys();

  uint8_t scratch[4096];
  while (wire_unread() > 0 && read(front_fd, scratch, sizeof scratch) > 0) {
  }
  wire_collect();
}

Dialect dialect_of(uint8_t stb) {
  switch (stb) {
    case 1:
    case 2:
    case 8: return Dialect::Sync;
    case 3:
    case 4: return Dialect::Stb34;
    case 7: return Dialect::Stb7;
    default: return Dialect::None;
  }
}

int longest_frame(Dialect d) {
  switch (d) {
    case Dialect::Sync: return 15 + 4;  // 15 payload bytes, the most a nibble holds
    case Dialect::Stb34:
    case Dialect::Stb7: return kRecvBufSize;  // a longer head can never complete
    case Dialect::None: return 0;
  }
  return 0;
}

namespace {

// A plain head of any length a whole buffer can hold (device reports, and
// kind 7's identity), still waiting for its rest.
bool plain_waits(const uint8_t *b, int least) {
  return b[1] >= least && b[1] <= kRecvBufSize && gKbdLen < b[1];
}

}  // namespace

// The plain dialects look at a head once four bytes are held (their replies
// are four bytes long); the synchronised ones once the least key frame is.
bool buffer_settled(Dialect d) {
  const uint8_t *b = gKbdBuf;
  const int least = d == Dialect::Sync && finfo.min_frame > 4 ? finfo.min_frame : 4;
  if (gKbdLen < least) return true;
  switch (d) {
    case Dialect::Sync: return b[0] == 0xAA && b[1] == 0xDF && gKbdLen < (b[2] & 0x0F) + 4;
    case Dialect::Stb34:
      return (b[0] == 0x12 && plain_waits(b, finfo.min_frame)) ||
             (b[0] == 0x14 && plain_waits(b, 4));
    case Dialect::Stb7:
      return (b[0] == 0x11 && b[1] == 5 && gKbdLen < 5) ||
             ((b[0] == 0x13 || b[0] == 0x14) && plain_waits(b, 4));
    case Dialect::None: return true;  // no parser: the buffer keeps what it was given
  }
  return true;
}

void check_buffer(Dialect d, int limit) {
  FUZZ_CHECK(gKbdLen >= 0 && gKbdLen <= limit, "gKbdLen %d outside 0..%d", gKbdLen, limit);
  FUZZ_CHECK(buffer_settled(d),
             "stb %d model %d: parser left %d bytes starting %02x %02x %02x %02x", finfo.stb,
             finfo.model, gKbdLen, gKbdBuf[0], gKbdBuf[1], gKbdBuf[2], gKbdBuf[3]);
}

// No byte inside these frames starts a frame of their dialect, so a parser
// that lands inside one finds its way to the next head.
ValidFrame valid_frame(uint8_t stb, uint8_t model) {
  const bool m1 = model == 1;
  switch (stb) {
    case 1:
    case 2:  // raw 21 (model 1) or raw 25 (model 2), remote press
      return m1 ? ValidFrame{{0xAA, 0xDF, 0xE1, 0x15, 0x2B}, static_cast<uint8_t>(keys[21]), 1}
                : ValidFrame{{0xAA, 0xDF, 0xE1, 0x19, 0x27}, static_cast<uint8_t>(keys[25]), 1};
    case 3:
    case 4:  // remote press of raw 5 (model 1) or raw 25 (model 2)
      return m1 ? ValidFrame{{0x12, 0x05, 0x01, 0x05, 0x1D}, static_cast<uint8_t>(keys[5]), 1}
                : ValidFrame{{0x12, 0x05, 0x02, 0x00, 0x19}, static_cast<uint8_t>(keys[25]), 1};
    case 7:  // remote press of raw 10 (model 1) or raw 25 (model 2)
      return m1 ? ValidFrame{{0x11, 0x05, 0x01, 0x0A, 0x21}, static_cast<uint8_t>(keys[10]), 1}
                : ValidFrame{{0x11, 0x05, 0x03, 0x00, 0x19}, static_cast<uint8_t>(keys[25]), 1};
    case 8:
      // Model 2 takes no key frames; its status frame "back to normal" passes
      // code 57 through keys.
      return m1 ? ValidFrame{{0xAA, 0xDF, 0xE2, 0x01, 0x05, 0x39}, static_cast<uint8_t>(keys[5]), 1}
                : ValidFrame{{0xAA, 0xDF, 0xA1, 0xA3, 0xDD}, static_cast<uint8_t>(keys[57]), 1};
    default: return {};
  }
}

// The parser may hold an incomplete head of up to L - 1 bytes (L the longest
// frame); a head found among them reaches at most L - 1 bytes past them.
// Frames that start beyond 2L bytes are read in step.
int frames_to_resync(Dialect d, size_t frame_size) {
  const int reach = 2 * longest_frame(d);
  const int size = static_cast<int>(frame_size);
  return (reach + size - 1) / size + 1;
}

namespace {

constexpr uint8_t kOverRange8 = 0x80;

Bytes sync_key(std::initializer_list<uint8_t> payload) {
  Bytes f{0xAA, 0xDF, static_cast<uint8_t>(0xE0 | payload.size())};
  f.insert(f.end(), payload.begin(), payload.end());
  uint8_t x = 0;
  for (size_t i = 1; i < f.size(); ++i) x ^= f[i];
  f.push_back(x);
  return f;
}

// Byte 2 chosen so that the raw code in byte 4 is also the sum of bytes 0 to 3.
Bytes plain_model2_key(uint8_t header, uint8_t raw) {
  const uint8_t source = static_cast<uint8_t>(raw - header - 0x05);
  return {header, 0x05, source, 0x00, raw};
}

Bytes plain_model1_key(uint8_t header, uint8_t raw) {
  return {header, 0x05, 0x01, raw, static_cast<uint8_t>(header + 0x05 + 0x01 + raw)};
}

// Codes of the kind-1/2 table that are commands, not keys.
bool is_table_command(uint32_t entry) {
  return entry == kReleaseMarker || entry == kPowerOffRequest || entry == kSleepRequest ||
         entry == kWakeRequest;
}

}  // namespace

bool key_frame_for(uint8_t raw, ValidFrame &out) {
  const bool m1 = finfo.model == 1;
  const uint32_t entry = keys[raw];
  out = {{}, static_cast<uint8_t>(entry), 1};
  if (out.key == kNoKey) return false;
  switch (finfo.stb) {
    case 1:
    case 2:
      if (raw >= kbd_key_count || is_table_command(entry)) return false;
      out.frame = sync_key({raw});
      return true;
    case 3:
    case 4:
      out.frame = m1 ? plain_model1_key(0x12, raw) : plain_model2_key(0x12, raw);
      // A source byte of 0xA3 or 0xA4 would make the read a mode report.
      return out.frame[2] != 0xA3 && out.frame[2] != 0xA4;
    case 7: out.frame = m1 ? plain_model1_key(0x11, raw) : plain_model2_key(0x11, raw); return true;
    case 8:
      if (!m1 || raw >= kOverRange8 || raw == static_cast<uint8_t>(0xFF - backup_key)) return false;
      out.frame = sync_key({0x01, raw});
      return true;
    default: return false;
  }
}

BuiltFrames build_key_frames(Input &in, int count) {
  BuiltFrames built;
  for (int i = 0; i < count && !in.empty(); ++i) {
    ValidFrame f;
    if (!key_frame_for(in.byte(), f)) continue;
    if (built.bytes.size() + f.frame.size() > kRecvBufSize) break;
    built.bytes.insert(built.bytes.end(), f.frame.begin(), f.frame.end());
    built.frames.push_back(f);
  }
  return built;
}
