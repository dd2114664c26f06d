#include "service/log_fold.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace paneld {

namespace {

constexpr Millis kWindowMs = 1000;
constexpr size_t kLineMax = 256;
constexpr size_t kKinds = 16;

struct Kind {
  uint32_t hash = 0;
  bool used = false;
  Millis shown_ms = 0;
  unsigned long held = 0;  // lines held back since shown_ms
  int stream = 0;
  char last[kLineMax] = {};
};

// All zero until diverted: the table costs the program no data bytes.
struct Stream {
  bool on = false;
  int read_fd = 0;
  int out_fd = 0;  // the service's: where the lines go, the descriptor 1 or 2 was
  char line[kLineMax] = {};
  size_t len = 0;
};

// The service's output and error, then the script's.
constexpr int kOwnStreams = 2;
std::array<Stream, kFoldStreams> streams;

// A script's output goes where the service's does.
int out_fd_of(int stream) { return streams[static_cast<size_t>(stream % kOwnStreams)].out_fd; }
std::array<Kind, kKinds> kinds;
bool silent_repeats = false;

void write_all(int fd, const char *bytes, size_t len) {
  while (len > 0) {
    const ssize_t n = write(fd, bytes, len);
    if (n <= 0) return;
    bytes += n;
    len -= static_cast<size_t>(n);
  }
}

// Digits, and hex digits after "0x", do not make another kind of line.
uint32_t kind_hash(const char *line, size_t len) {
  uint32_t h = 2166136261u;
  bool hex = false;
  for (size_t i = 0; i < len; ++i) {
    char c = line[i];
    const bool digit = c >= '0' && c <= '9';
    const bool letter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    hex = (hex && (digit || letter)) || (i > 0 && (c == 'x' || c == 'X') && line[i - 1] == '0');
    if (digit || (hex && letter)) c = '#';
    h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  }
  return h;
}

void show_count(Kind &k, Millis now_ms) {
  char text[kLineMax + 64];
  const int n = std::snprintf(text, sizeof text, "front_paneld: %lu more like: %s", k.held, k.last);
  if (n > 0)
    write_all(out_fd_of(k.stream), text,
              static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1);
  k.held = 0;
  k.shown_ms = now_ms;
}

// The kind's place; a new kind takes a free one or the one shown longest ago.
Kind &kind_of(uint32_t hash, Millis now_ms, bool &fresh) {
  Kind *oldest = &kinds[0];
  for (Kind &k : kinds) {
    if (k.used && k.hash == hash) return fresh = false, k;
    if (!k.used) return fresh = true, k;
    if (k.shown_ms < oldest->shown_ms) oldest = &k;
  }
  if (oldest->held > 0) show_count(*oldest, now_ms);
  fresh = true;
  return *oldest;
}

// One whole line, newline included.
void fold_line(int stream, const char *line, size_t len, Millis now_ms) {
  bool fresh = false;
  const uint32_t hash = kind_hash(line, len);
  Kind &k = kind_of(hash, now_ms, fresh);
  if (!fresh && silent_repeats) return;
  if (!fresh && now_ms - k.shown_ms < kWindowMs) {
    ++k.held;
    // Its newline is the count's line's own.
    const size_t bare = len > 0 && line[len - 1] == '\n' ? len - 1 : len;
    const size_t keep = bare < kLineMax - 1 ? bare : kLineMax - 2;
    std::memcpy(k.last, line, keep);
    k.last[keep] = '\n';
    k.last[keep + 1] = '\0';
    return;
  }
  if (!fresh && k.held > 0) show_count(k, now_ms);
  k = Kind{};
  k.used = true;
  k.hash = hash;
  k.shown_ms = now_ms;
  k.stream = stream;
  write_all(out_fd_of(stream), line, len);
}

void take_bytes(int stream, const char *bytes, size_t len, Millis now_ms) {
  Stream &s = streams[static_cast<size_t>(stream)];
  for (size_t i = 0; i < len; ++i) {
    s.line[s.len++] = bytes[i];
    if (bytes[i] != '\n' && s.len < kLineMax) continue;
    fold_line(stream, s.line, s.len, now_ms);
    s.len = 0;
  }
}

bool divert(int target, Stream &s) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  s.out_fd = fcntl(target, F_DUPFD_CLOEXEC, 3);
  if (s.out_fd < 0) {
    close(ends[0]);
    close(ends[1]);
    return false;
  }
  // The writers (the library, a script) never wait on the loop: a line that
  // finds the pipe full is lost, as it would be folded away anyway.
  fcntl(ends[1], F_SETFL, O_NONBLOCK);
  fcntl(ends[0], F_SETFL, O_NONBLOCK);
  if (dup2(ends[1], target) != target) {
    close(ends[0]);
    close(ends[1]);
    close(s.out_fd);
    return false;
  }
  close(ends[1]);
  s.read_fd = ends[0];
  s.on = true;
  return true;
}


// Reads what is there; false at its end (a script's pipe, once every writer
// closed it).
bool drain(int stream, Millis now_ms) {
  const Stream &s = streams[static_cast<size_t>(stream)];
  char bytes[4096];
  for (;;) {
    const ssize_t n = read(s.read_fd, bytes, sizeof bytes);
    if (n > 0) {
      take_bytes(stream, bytes, static_cast<size_t>(n), now_ms);
      continue;
    }
    return n < 0 && errno != EBADF;
  }
}

// A line cut short by its end is still a line.
void close_script_stream(int stream, Millis now_ms) {
  Stream &s = streams[static_cast<size_t>(stream)];
  if (!s.on) return;
  drain(stream, now_ms);
  if (s.len > 0) {
    s.line[s.len++] = '\n';
    fold_line(stream, s.line, s.len, now_ms);
  }
  close(s.read_fd);
  s = Stream{};
}

}  // namespace

bool open_script_folds(Millis now_ms, int ends[2]) {
  for (int i = kOwnStreams; i < kFoldStreams; ++i) close_script_stream(i, now_ms);
  if (!streams[0].on || !streams[1].on) return false;
  for (int i = 0; i < kOwnStreams; ++i) {
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
      if (i > 0) close(ends[0]), close_script_stream(kOwnStreams, now_ms);
      return false;
    }
    fcntl(pipe_ends[0], F_SETFL, O_NONBLOCK);
    Stream &s = streams[static_cast<size_t>(kOwnStreams + i)];
    s.read_fd = pipe_ends[0];
    s.on = true;
    ends[i] = pipe_ends[1];
  }
  return true;
}

bool start_folding() {
  std::fflush(stdout);
  std::fflush(stderr);
  for (int i = 0; i < kOwnStreams; ++i)
    if (!divert(i + 1, streams[static_cast<size_t>(i)])) return false;
  return true;
}

int fold_fd(int stream) {
  const Stream &s = streams[static_cast<size_t>(stream)];
  return s.on ? s.read_fd : -1;
}

void drain_folds(Millis now_ms) {
  std::fflush(stdout);
  for (int i = 0; i < kFoldStreams; ++i) {
    if (!streams[static_cast<size_t>(i)].on) continue;
    if (!drain(i, now_ms) && i >= kOwnStreams) close_script_stream(i, now_ms);
  }
  for (Kind &k : kinds)
    if (k.used && k.held > 0 && now_ms - k.shown_ms >= kWindowMs) show_count(k, now_ms);
}

int fold_timeout(Millis now_ms) {
  Millis due = -1;
  for (const Kind &k : kinds) {
    if (!k.used || k.held == 0) continue;
    const Millis left = poll_ms(k.shown_ms + kWindowMs - now_ms);
    if (due < 0 || left < due) due = left;
  }
  return static_cast<int>(due);
}

void fold_repeats_silently(bool on) { silent_repeats = on; }

void forget_folds(Millis now_ms) {
  for (Kind &k : kinds) {
    if (k.used && k.held > 0) show_count(k, now_ms);
    k = Kind{};
  }
}

void stop_folding(Millis now_ms) {
  drain_folds(now_ms);
  for (int i = kOwnStreams; i < kFoldStreams; ++i) close_script_stream(i, now_ms);
  std::fflush(stderr);
  for (Kind &k : kinds)
    if (k.used && k.held > 0) show_count(k, now_ms);
  for (int i = 0; i < kOwnStreams; ++i) {
    Stream &s = streams[static_cast<size_t>(i)];
    if (!s.on) continue;
    if (s.len > 0) write_all(s.out_fd, s.line, s.len);
    dup2(s.out_fd, i + 1);
    close(s.read_fd);
    close(s.out_fd);
    s = Stream{};
  }
}

}  // namespace paneld
