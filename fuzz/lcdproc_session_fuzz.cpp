// front_paneld's LCDproc side with arbitrary request lines, one client on a
// kind-7 display: each input is a session of lines. The words must stay in
// their store, and what the client's screen puts on the display share must
// be the display's width of characters the panel shows.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "service/board_display.h"
#include "service/clients.h"
#include "service/display_share.h"
#include "service/lcdproc_session.h"
#include "service/lcdproc_words.h"

namespace {

using namespace paneld;

constexpr int kKind = 7;
constexpr int kSlot = 0;

void check(bool ok, const char *what) {
  if (ok) return;
  std::fprintf(stderr, "broken invariant: %s\n", what);
  std::abort();
}

void check_words(std::span<const char> line) {
  Words w;
  split_words(line, w);
  check(w.count >= 0 && w.count <= kWordsMax, "word count out of range");
  for (int i = 0; i < w.count; ++i) {
    check(w.word[i] >= w.store && w.word[i] < w.store + sizeof w.store, "a word outside the store");
    check(std::memchr(w.word[i], '\0', static_cast<size_t>(w.store + sizeof w.store - w.word[i])) !=
              nullptr,
          "a word without its end");
  }
}

void check_shown(const DisplaySize &size) {
  const char *text = wanted_text();
  const size_t n = std::strlen(text);
  check(n == 0 || n == static_cast<size_t>(size.width * size.height),
        "a screen not the display's size");
  for (size_t i = 0; i < n; ++i)
    check(text[i] >= ' ' && text[i] <= '~', "a character the panel lacks");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const DisplaySize display = [] {
    start_lcdproc(kKind, display_size(kKind));
    return display_size(kKind);
  }();
  Client &c = clients()[kSlot];
  // A descriptor the replies are never written to: the session only queues them.
  if (c.fd < 0) c.fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  c.lcdproc = true;
  long now = 0;
  for (size_t at = 0; at < size;) {
    const void *nl = std::memchr(data + at, '\n', size - at);
    const size_t end =
        nl != nullptr ? static_cast<size_t>(static_cast<const uint8_t *>(nl) - data) : size;
    const size_t len = end - at < kLineMax ? end - at : kLineMax;
    // Each line in a buffer of exactly its size: a read past it is a finding.
    std::unique_ptr<char[]> line(new char[len == 0 ? 1 : len]);
    if (len > 0) std::memcpy(line.get(), data + at, len);
    check_words(std::span<const char>(line.get(), len));
    answer_lcdproc(kSlot, std::span<const char>(line.get(), len));
    now += 125;
    refresh_lcdproc(now);
    check_shown(display);
    lcdproc_timeout(now);
    c.out.clear();
    at = end + 1;
  }
  // The next input starts on a fresh session.
  clear_text(kSlot, -1);
  lcdproc_left(kSlot);
  c.ended = false;
  c.raw_at = c.raw_len = 0;
  return 0;
}
