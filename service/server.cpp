// One thread, one poll: requests in, replies and key lines out, the panel
// polled whenever its line is readable and on every short time-out.
#include "service/server.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "front_panel.h"
#include "service/defaults.h"
#include "service/display_share.h"
#include "service/key_line.h"
#include "service/outbox.h"
#include "service/panel_ops.h"
#include "service/request.h"

namespace paneld {

namespace {

constexpr int kPollMs = 50;
constexpr long kRetryMs = 1000;
// Enough to empty any queue the library keeps, small enough to stay fair.
constexpr int kKeysPerTurn = 64;
constexpr size_t kReadChunk = 512;
constexpr size_t kReplyMax = 384;
constexpr char kBusy[] = "err busy\n";

// Replies hold back a client's next requests once its queue is half full,
// so only lines it did not ask for (keys) can overflow it.
constexpr size_t kReadRoom = kOutboxSize / 2;
// The kernel's share of a client's backlog stays small; the rest is ours, bounded.
constexpr int kSocketSendBuffer = 4096;

struct Client {
  int fd = -1;
  char raw[kReadChunk];  // received, not yet taken
  size_t raw_at = 0, raw_len = 0;
  char in[kLineMax];
  size_t in_len = 0;
  bool skipping = false;
  bool keys = false;
  bool ended = false;  // sent all it will send; leaves once its answers are out
  Outbox out;
};

// Texts kept after their client left: one per priority, at most this many.
constexpr int kKeptTexts = 8;
constexpr char kNoRoom[] = "err no-room\n";

Client clients[kMaxClients];
// A client's own text at its slot; kept texts after them.
Claim claims[kMaxClients + kKeptTexts];
PanelState panel;
uint32_t next_order = 1;
int shown_claim = -1;
uint32_t shown_order = 0;
int panel_fd = -1;
bool panel_down = false;
bool hangup_reported = false;
long retry_at_ms = 0;
long last_key_poll_ms = 0;
volatile sig_atomic_t stop_requested = 0;

void on_stop(int) { stop_requested = 1; }

long now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

unsigned board_facts() { return frontpanel_board_facts(finfo.model, finfo.stb); }
bool on_infrared() { return (board_facts() & FRONTPANEL_INFRARED) != 0; }

void send_line(Client &c, const char *line) { c.out.push(std::span<const char>(line, std::strlen(line))); }

void refresh_display(bool force) {
  const int best = showing_claim(claims);
  const uint32_t order = best >= 0 ? claims[best].order : 0;
  if (!force && best == shown_claim && order == shown_order) return;
  shown_claim = best;
  shown_order = order;
  if (panel_fd < 0) return;
  show_text(best >= 0 ? claims[best].text : "", panel);
}

int client_count() {
  int n = 0;
  for (const Client &c : clients) n += c.fd >= 0 ? 1 : 0;
  return n;
}

void reply_state(Client &c) {
  char state[kReplyMax - 64];
  format_state(panel, state);
  char line[kReplyMax];
  std::snprintf(line, sizeof line, "ok %s clients=%d\n", state, client_count());
  send_line(c, line);
}

void reply_version(Client &c) {
  char line[kReplyMax];
  std::snprintf(line, sizeof line, "ok front_paneld %s kind=%d model=%d\n", kVersion, finfo.stb,
                finfo.model);
  send_line(c, line);
}

// The kept text of that priority, else a free place for one; -1 when full.
int kept_slot(int priority) {
  int free_slot = -1;
  for (int i = kMaxClients; i < kMaxClients + kKeptTexts; ++i) {
    if (claims[i].held && claims[i].priority == priority) return i;
    if (!claims[i].held && free_slot < 0) free_slot = i;
  }
  return free_slot;
}

bool hold_text(int slot, const Request &r) {
  if (r.keep) slot = kept_slot(r.number);
  if (slot < 0) return false;
  Claim &claim = claims[slot];
  claim.held = true;
  claim.priority = r.number;
  claim.order = next_order++;
  std::memcpy(claim.text, r.text, sizeof claim.text);
  refresh_display(false);
  return true;
}

void clear_text(int slot, const Request &r) {
  if (r.number >= 0) {
    for (int i = kMaxClients; i < kMaxClients + kKeptTexts; ++i)
      if (claims[i].held && claims[i].priority == r.number) claims[i].held = false;
  } else {
    claims[slot].held = false;
  }
  refresh_display(false);
}

void handle_request(int slot, std::span<const char> line) {
  Client &c = clients[slot];
  Request r;
  const Refusal refusal = parse_request(line, r);
  if (refusal != Refusal::Ok) {
    char reply[64];
    std::snprintf(reply, sizeof reply, "err %s\n", refusal_word(refusal));
    send_line(c, reply);
    return;
  }
  switch (r.verb) {
    case Verb::Text:
      if (hold_text(slot, r)) break;
      send_line(c, kNoRoom);
      return;
    case Verb::Clear: clear_text(slot, r); break;
    case Verb::Keys: c.keys = r.on; break;
    case Verb::State: reply_state(c); return;
    case Verb::Version: reply_version(c); return;
    default:
      if (panel_fd < 0) {
        send_line(c, "err panel-down\n");
        return;
      }
      apply_to_panel(r, panel);
      break;
  }
  send_line(c, "ok\n");
}

void drop_client(int slot) {
  Client &c = clients[slot];
  close(c.fd);
  c.fd = -1;
  c.in_len = 0;
  c.raw_at = c.raw_len = 0;
  c.skipping = false;
  c.keys = false;
  c.ended = false;
  c.out.clear();
  claims[slot].held = false;
  refresh_display(false);
}

bool has_room(const Client &c) { return c.out.size() < kReadRoom; }

void leave_if_done(int slot) {
  const Client &c = clients[slot];
  if (c.fd >= 0 && c.ended && c.raw_at == c.raw_len && c.out.empty()) drop_client(slot);
}

// Bytes to lines while the replies have room; an over-long line is refused
// once and skipped to its end.
void take_bytes(int slot) {
  Client &c = clients[slot];
  while (c.raw_at < c.raw_len && has_room(c)) {
    const char ch = c.raw[c.raw_at++];
    if (ch == '\n') {
      size_t len = c.in_len;
      if (len > 0 && c.in[len - 1] == '\r') --len;
      if (!c.skipping) handle_request(slot, std::span<const char>(c.in, len));
      c.skipping = false;
      c.in_len = 0;
      continue;
    }
    if (c.skipping) continue;
    if (c.in_len == kLineMax) {
      send_line(c, "err too-long\n");
      c.skipping = true;
      c.in_len = 0;
      continue;
    }
    c.in[c.in_len++] = ch;
  }
}

void read_client(int slot) {
  Client &c = clients[slot];
  if (c.raw_at < c.raw_len) return;
  const ssize_t n = recv(c.fd, c.raw, sizeof c.raw, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  if (n < 0) {
    drop_client(slot);
    return;
  }
  if (n == 0) {
    c.ended = true;
    c.keys = false;
    leave_if_done(slot);
    return;
  }
  c.raw_at = 0;
  c.raw_len = static_cast<size_t>(n);
  take_bytes(slot);
}

void accept_client(int listen_fd) {
  const int fd = accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;
  for (Client &c : clients) {
    if (c.fd >= 0) continue;
    c.fd = fd;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSocketSendBuffer, sizeof kSocketSendBuffer);
    return;
  }
  send(fd, kBusy, sizeof kBusy - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
  close(fd);
}

// Sent at once: the library's next key poll may wait its 20 ms first.
void fan_out(const char *line, size_t len) {
  for (int i = 0; i < kMaxClients; ++i) {
    Client &c = clients[i];
    if (c.fd < 0 || !c.keys) continue;
    c.out.push(std::span<const char>(line, len));
    if (!c.out.flush(c.fd)) drop_client(i);
  }
}

void poll_keys() {
  for (int i = 0; i < kKeysPerTurn; ++i) {
    KeyEvent event;
    if (!key_event_of(MainGetKey(), board_facts(), bSetFrontKey, event)) return;
    char line[64];
    const size_t len = format_key_line(event, line);
    if (len > 0) fan_out(line, len);
    hangup_reported = false;
  }
}

void panel_hung_up() {
  if (!hangup_reported)
    std::fprintf(stderr, "front_paneld: the panel's line hung up; retrying every %ld ms\n", kRetryMs);
  hangup_reported = true;
  panel_down = true;
  retry_at_ms = now_ms() + kRetryMs;
  if (on_infrared()) return;  // a FIFO or driver comes back on the same descriptor
  frontdev_close();
  panel_fd = -1;
}

void retry_panel(const DaemonOptions &options) {
  if (!panel_down || now_ms() < retry_at_ms) return;
  retry_at_ms = now_ms() + kRetryMs;
  const bool reopened = panel_fd < 0;
  if (reopened && !start_panel(options)) return;
  panel_down = false;
  if (!reopened) return;
  hangup_reported = false;
  std::fprintf(stderr, "front_paneld: the panel's line is back\n");
  refresh_display(true);
}

// Clients before the listener, so that a client who left frees its place
// before the next one is let in.
nfds_t gather(pollfd *fds, int listen_fd, int *slots) {
  nfds_t n = 0;
  if (panel_fd >= 0 && !panel_down) {
    slots[n] = -2;
    fds[n++] = {panel_fd, POLLIN, 0};
  }
  for (int i = 0; i < kMaxClients; ++i) {
    const Client &c = clients[i];
    if (c.fd < 0) continue;
    const bool wants_input = !c.ended && c.raw_at == c.raw_len && has_room(c);
    const short events = static_cast<short>((wants_input ? POLLIN : 0) | (c.out.empty() ? 0 : POLLOUT));
    slots[n] = i;
    fds[n++] = {c.fd, events, 0};
  }
  slots[n] = -1;
  fds[n++] = {listen_fd, POLLIN, 0};
  return n;
}

void flush_all() {
  for (int i = 0; i < kMaxClients; ++i) {
    Client &c = clients[i];
    if (c.fd >= 0 && !c.out.empty() && !c.out.flush(c.fd)) drop_client(i);
    if (c.fd >= 0 && c.raw_at < c.raw_len && has_room(c)) take_bytes(i);
    leave_if_done(i);
  }
}

void serve_client(int slot, short revents) {
  if (clients[slot].fd < 0) return;  // left earlier in this turn
  if ((revents & (POLLHUP | POLLERR)) != 0 && clients[slot].ended) return drop_client(slot);
  if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) read_client(slot);
}

void close_all() {
  for (int i = 0; i < kMaxClients; ++i)
    if (clients[i].fd >= 0) {
      clients[i].out.flush(clients[i].fd);
      close(clients[i].fd);
      clients[i].fd = -1;
    }
}

}  // namespace

void install_stop_handlers() {
  struct sigaction action {};
  action.sa_handler = on_stop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

bool start_panel(const DaemonOptions &options) {
  maxSock = -1;
  init_front(options.model, options.stb, options.skip);
  // The infrared path installs its own fatal-signal handlers; ours must win.
  install_stop_handlers();
  panel_fd = maxSock;
  return panel_fd >= 0;
}

int serve(const DaemonOptions &options, Listener &listener) {
  if (panel_fd < 0) {
    panel_down = true;
    std::fprintf(stderr, "front_paneld: the panel's device did not open; retrying every %ld ms\n",
                 kRetryMs);
  }
  refresh_display(true);
  pollfd fds[2 + kMaxClients];
  int slots[2 + kMaxClients];
  while (stop_requested == 0) {
    const nfds_t n = gather(fds, listener.fd, slots);
    // A stop signal between the check and the wait is seen one time-out later.
    const int ready = poll(fds, n, kPollMs);
    if (ready < 0 && errno != EINTR) break;
    if (stop_requested != 0) break;
    bool keys_polled = false;
    for (nfds_t i = 0; ready > 0 && i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (slots[i] == -1) accept_client(listener.fd);
      if (slots[i] >= 0) serve_client(slots[i], fds[i].revents);
      if (slots[i] != -2) continue;
      poll_keys();
      keys_polled = true;
      if ((fds[i].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) panel_hung_up();
    }
    // MainGetKey may wait up to 20 ms for the line: without a readable line it
    // is asked only when the loop has been idle, or busy, for a poll period.
    if (keys_polled) last_key_poll_ms = now_ms();
    if (!keys_polled && panel_fd >= 0 && !panel_down && (ready == 0 || now_ms() - last_key_poll_ms >= kPollMs)) {
      poll_keys();
      last_key_poll_ms = now_ms();
    }
    retry_panel(options);
    flush_all();
  }
  close_all();
  close_listener(options.socket, listener);
  frontdev_close();
  return 0;
}

}  // namespace paneld
