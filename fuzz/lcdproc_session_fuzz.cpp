// front_paneld's LCDproc side with arbitrary request lines, one client on a
// kind-7 display: each input is a session of lines. After every line the
// invariants hold, not only the absence of a crash: the words stay in their
// store; the command got its one reply (more only where LCDd sends more:
// one a screen_set or client_set option, one a key refused; none for bye),
// each a whole line; the client holds no more than its quota; drawing its
// screen visits at most one line of the display a widget; and what goes on
// the display share is the display's size in characters the panel shows.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "service/board_display.h"
#include "service/clients.h"
#include "service/display_share.h"
#include "service/lcdproc_keys.h"
#include "service/lcdproc_screens.h"
#include "service/lcdproc_session.h"
#include "service/lcdproc_widgets.h"
#include "service/lcdproc_words.h"

namespace {

using namespace paneld;

constexpr int kKind = 7;
constexpr int kSlot = 0;
// The longest reply line: a refusal with its quoted word cut.
constexpr size_t kReplyLineMax = 128;

void check(bool ok, const char *what) {
  if (ok) return;
  std::fprintf(stderr, "broken invariant: %s\n", what);
  std::abort();
}

Words check_words(std::span<const char> line) {
  Words w;
  split_words(line, w);
  check(w.count >= 0 && w.count <= kWordsMax, "word count out of range");
  for (int i = 0; i < w.count; ++i) {
    check(w.word[i] >= w.store && w.word[i] < w.store + sizeof w.store, "a word outside the store");
    check(std::memchr(w.word[i], '\0', static_cast<size_t>(w.store + sizeof w.store - w.word[i])) !=
              nullptr,
          "a word without its end");
  }
  return w;
}

void check_shown(const DisplaySize &size) {
  const char *text = wanted_text();
  const size_t n = std::strlen(text);
  check(n == 0 || n == static_cast<size_t>(size.width * size.height),
        "a screen not the display's size");
  for (size_t i = 0; i < n; ++i)
    check(text[i] >= ' ' && text[i] <= '~', "a character the panel lacks");
}

void check_quota() {
  check(screens_of(kSlot) <= kScreensPerClient, "screens above the quota");
  check(widgets_of(kSlot) <= kWidgetsPerClient, "widgets above the quota");
  check(reservations_of(kSlot) <= kReservationsPerClient, "keys above the quota");
}

// Every screen the client has, drawn a while after it began to show.
void check_drawing(const DisplaySize &size, long frames) {
  char out[kTextMax + 1];
  for (int s = 0; s < kScreensMax; ++s) {
    if (!screen_at(s).used) continue;
    int widgets = 0;
    for (int i = 0; i < kWidgetsMax; ++i)
      widgets += widget_at(i).used && widget_at(i).screen == s ? 1 : 0;
    const int visited = render_screen(s, size, frames, out);
    check(visited <= widgets * size.width, "drawing beyond the display");
    for (int i = 0; i < size.width * size.height; ++i)
      check(out[i] >= ' ' && out[i] <= '~', "a drawn character the panel lacks");
  }
}

// Replies to the command, listen, ignore and key lines aside: each a whole
// line no longer than a reply's longest.
int replies(int peer) {
  static std::string pending;
  if (peer < 0) return pending.clear(), 0;
  char chunk[4096];
  for (ssize_t n; (n = recv(peer, chunk, sizeof chunk, MSG_DONTWAIT)) > 0;)
    pending.append(chunk, static_cast<size_t>(n));
  int count = 0;
  for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
    check(nl < kReplyLineMax, "a reply line too long");
    const std::string line = pending.substr(0, nl);
    if (line.rfind("listen ", 0) != 0 && line.rfind("ignore ", 0) != 0) ++count;
  }
  check(pending.empty(), "a reply without its line's end");
  return count;
}

void check_replies(const Words &w, int count) {
  if (w.count == 0 || std::strcmp(w.word[0], "bye") == 0)
    return check(count == 0, "a reply too many");
  const bool several = std::strcmp(w.word[0], "screen_set") == 0 ||
                       std::strcmp(w.word[0], "client_set") == 0 ||
                       std::strcmp(w.word[0], "client_add_key") == 0;
  check(several ? count >= 1 : count == 1, "a command without exactly one reply");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static int peer = -1;
  static const DisplaySize display = [] {
    start_lcdproc(kKind, display_size(kKind));
    return display_size(kKind);
  }();
  Client &c = clients()[kSlot];
  // The replies go through a socket the target reads back.
  if (c.fd < 0) {
    int pair[2];
    check(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0, "no socket pair");
    c.fd = pair[0];
    peer = pair[1];
  }
  c.lcdproc = true;
  long now = 0;
  for (size_t at = 0; at < size && c.fd >= 0 && !c.ended;) {
    const void *nl = std::memchr(data + at, '\n', size - at);
    const size_t end =
        nl != nullptr ? static_cast<size_t>(static_cast<const uint8_t *>(nl) - data) : size;
    const size_t len = end - at < kLineMax ? end - at : kLineMax;
    // Each line in a buffer of exactly its size: a read past it is a finding.
    std::unique_ptr<char[]> line(new char[len == 0 ? 1 : len]);
    if (len > 0) std::memcpy(line.get(), data + at, len);
    const Words w = check_words(std::span<const char>(line.get(), len));
    answer_lcdproc(kSlot, std::span<const char>(line.get(), len));
    check(c.out.flush(c.fd), "replies not written");
    check_replies(w, replies(peer));
    check_quota();
    now += 125;
    refresh_lcdproc(now);  // may let a client go that never said hello
    check_shown(display);
    check_drawing(display, now / kFrameMs);
    lcdproc_timeout(now);
    if (c.fd >= 0 && c.out.flush(c.fd)) replies(peer);
    at = end + 1;
  }
  // The next input starts on a fresh session, and a fresh socket when the
  // service let the client go.
  if (c.fd < 0) close(peer), peer = -1, replies(-1);
  clear_text(kSlot, -1);
  lcdproc_left(kSlot);
  c.ended = false;
  c.raw_at = c.raw_len = 0;
  c.out.clear();
  return 0;
}
