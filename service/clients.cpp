#include "service/clients.h"

#include <errno.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "service/places.h"

namespace paneld {

namespace {

constexpr char kBusy[] = "err busy\n";
// Replies hold back a client's next requests once its queue is half full,
// so only lines it did not ask for (keys) can overflow it.
constexpr size_t kReadRoom = kOutboxSize / 2;
// The kernel's share of a client's backlog stays small; the rest is ours, bounded.
constexpr int kSocketSendBuffer = 4096;

std::array<Client, kMaxClients> table;

constexpr Share kNativeShare{kMaxClients, kPerUser, kKeptPlaces};

int places_of(uid_t uid, uint32_t host) {
  int n = 0;
  for (const Client &c : table) n += c.fd >= 0 && c.uid == uid && c.host == host ? 1 : 0;
  return n;
}

void refuse(int fd) {
  send(fd, kBusy, sizeof kBusy - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
  close(fd);
}

}  // namespace

std::span<Client> clients() { return table; }

int client_count() {
  int n = 0;
  for (const Client &c : table) n += c.fd >= 0 ? 1 : 0;
  return n;
}

int accept_client(int listen_fd, bool lcdproc) {
  sockaddr_in from{};
  socklen_t from_len = sizeof from;
  const int fd = accept4(listen_fd, reinterpret_cast<sockaddr *>(&from), &from_len,
                         SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return -1;
  const uid_t uid = peer_uid(fd);
  // Each TCP address counts as a user of its own in the share.
  const uint32_t host = lcdproc ? from.sin_addr.s_addr : 0;
  if (!may_enter(uid, client_count(), places_of(uid, host), kNativeShare)) {
    refuse(fd);
    return -1;
  }
  for (size_t i = 0; i < table.size(); ++i) {
    Client &c = table[i];
    if (c.fd >= 0) continue;
    c.fd = fd;
    c.uid = uid;
    c.host = host;
    c.lcdproc = lcdproc;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSocketSendBuffer, sizeof kSocketSendBuffer);
    return static_cast<int>(i);
  }
  refuse(fd);
  return -1;
}

bool has_pending(const Client &c) {
  return c.fd >= 0 && c.raw_at < c.raw_len && c.out.size() < kReadRoom;
}

bool wants_input(const Client &c) {
  return !c.ended && c.raw_at == c.raw_len && c.out.size() < kReadRoom;
}

void receive(int slot) {
  Client &c = table[static_cast<size_t>(slot)];
  if (c.fd < 0 || c.raw_at < c.raw_len) return;
  const ssize_t n = recv(c.fd, c.raw, sizeof c.raw, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  // A failed socket leaves as one that ended: the next flush finds it gone.
  if (n <= 0) {
    c.ended = true;
    c.keys = false;
    return;
  }
  c.raw_at = 0;
  c.raw_len = static_cast<size_t>(n);
}

// An over-long line is refused once and skipped to its end.
Taken take_line(Client &c, std::span<const char> &line) {
  while (has_pending(c)) {
    const char ch = c.raw[c.raw_at++];
    if (ch == '\n') {
      size_t len = c.in_len;
      if (len > 0 && c.in[len - 1] == '\r') --len;
      const bool skipped = c.skipping;
      c.skipping = false;
      c.in_len = 0;
      if (skipped) continue;
      line = std::span<const char>(c.in, len);
      return Taken::Line;
    }
    if (c.skipping) continue;
    if (c.in_len == kLineMax) {
      c.skipping = true;
      c.in_len = 0;
      return Taken::TooLong;
    }
    c.in[c.in_len++] = ch;
  }
  return Taken::None;
}

void send_line(Client &c, const char *line) {
  c.out.push(std::span<const char>(line, std::strlen(line)));
}

void drop_client(int slot) {
  Client &c = table[static_cast<size_t>(slot)];
  if (c.fd >= 0) close(c.fd);
  c.fd = -1;
  c.in_len = 0;
  c.raw_at = c.raw_len = 0;
  c.skipping = false;
  c.keys = false;
  c.ended = false;
  c.lcdproc = false;
  c.out.clear();
}

bool leave_if_done(int slot) {
  const Client &c = table[static_cast<size_t>(slot)];
  if (c.fd < 0 || !c.ended || c.raw_at < c.raw_len || !c.out.empty()) return false;
  drop_client(slot);
  return true;
}

void flush_clients(void (*on_drop)(int slot)) {
  for (size_t i = 0; i < table.size(); ++i) {
    Client &c = table[i];
    if (c.fd < 0) continue;
    const bool gone = !c.out.empty() && !c.out.flush(c.fd);
    const bool done = c.ended && c.raw_at == c.raw_len && c.out.empty();
    if (!gone && !done) continue;
    drop_client(static_cast<int>(i));
    on_drop(static_cast<int>(i));
  }
}

void close_clients() {
  for (Client &c : table) {
    if (c.fd < 0) continue;
    c.out.flush(c.fd);
    close(c.fd);
    c.fd = -1;
  }
}

}  // namespace paneld
