// Fixed places, each with its own bounded queue. A client that reads nothing
// loses key lines, never the service's time; its commands wait while its
// queue has no room for a whole reply.
#include "service/lircd_server.h"

#include <errno.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "service/key_names_linux.h"
#include "service/lircd_commands.h"
#include "service/listener.h"

namespace paneld {

namespace {

constexpr size_t kInMax = 256;  // a command line; irsend's are far shorter
constexpr size_t kRawSize = 512;
constexpr size_t kOutSize = 8192;
constexpr size_t kReplyRoom = 6144;  // LIST of the largest key map, and its echo
constexpr size_t kKeyLineMax = 96;

struct LircdClient {
  int fd = -1;
  char raw[kRawSize];
  size_t raw_at = 0, raw_len = 0;
  char in[kInMax];
  size_t in_len = 0;
  bool skipping = false;  // a line too long for a command, up to its newline
  char out[kOutSize];
  size_t out_len = 0;
};

std::array<LircdClient, kLircdClients> table;
Listener listener;
const char *socket_path = nullptr;
const char *socket_group = nullptr;

void drop(LircdClient &c) {
  if (c.fd >= 0) close(c.fd);
  c.fd = -1;
  c.raw_at = c.raw_len = c.in_len = c.out_len = 0;
  c.skipping = false;
}

// False when the client is gone.
bool flush(LircdClient &c) {
  while (c.out_len > 0) {
    const ssize_t n = send(c.fd, c.out, c.out_len, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
    std::memmove(c.out, c.out + n, c.out_len - static_cast<size_t>(n));
    c.out_len -= static_cast<size_t>(n);
  }
  return true;
}

// Whole lines or nothing: a client must never see half a key line.
void queue(LircdClient &c, const char *bytes, size_t n) {
  if (n > kOutSize - c.out_len) return;
  std::memcpy(c.out + c.out_len, bytes, n);
  c.out_len += n;
}

void answer(LircdClient &c) {
  BoardKey remote_keys[kBoardKeysMax], front_keys[kBoardKeysMax];
  const LircdRemote remotes[] = {
      {kRemoteName, std::span<const BoardKey>(remote_keys, board_keys(true, remote_keys))},
      {kFrontName, std::span<const BoardKey>(front_keys, board_keys(false, front_keys))},
  };
  c.out_len += answer_lircd(std::span<const char>(c.in, c.in_len), remotes,
                            std::span<char>(c.out + c.out_len, kOutSize - c.out_len));
}

bool room_for_reply(const LircdClient &c) { return kOutSize - c.out_len >= kReplyRoom; }

// Takes received bytes while a reply fits.
void take_commands(LircdClient &c) {
  while (c.raw_at < c.raw_len && room_for_reply(c)) {
    const char ch = c.raw[c.raw_at++];
    if (ch == '\n') {
      if (!c.skipping) answer(c);
      c.skipping = false;
      c.in_len = 0;
    } else if (c.in_len == kInMax) {
      c.skipping = true;
    } else if (!c.skipping) {
      c.in[c.in_len++] = ch;
    }
  }
}

// False when the client is gone.
bool receive(LircdClient &c) {
  const ssize_t n = recv(c.fd, c.raw, sizeof c.raw, MSG_DONTWAIT);
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  if (n == 0) return false;
  c.raw_at = 0;
  c.raw_len = static_cast<size_t>(n);
  return true;
}

void accept_one() {
  const int fd = accept4(listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;
  for (LircdClient &c : table) {
    if (c.fd >= 0) continue;
    c.fd = fd;
    return;
  }
  close(fd);
}

void serve(LircdClient &c, short revents) {
  bool alive = (revents & POLLNVAL) == 0 && flush(c);
  take_commands(c);
  if (alive && (revents & (POLLIN | POLLHUP | POLLERR)) != 0 && c.raw_at == c.raw_len &&
      room_for_reply(c)) {
    alive = receive(c);
    take_commands(c);
  }
  if (alive) alive = flush(c);
  if (!alive) drop(c);
}

}  // namespace

bool open_lircd(const char *path, const char *group) {
  socket_path = path;
  socket_group = group;
  return open_listener(path, group, listener);
}

bool lircd_open() { return listener.fd >= 0; }

size_t lircd_poll(pollfd *out, size_t room) {
  size_t n = 0;
  for (const LircdClient &c : table) {
    if (c.fd < 0 || n == room) continue;
    const bool reads = c.raw_at == c.raw_len && room_for_reply(c);
    out[n++] = {c.fd, static_cast<short>((reads ? POLLIN : 0) | (c.out_len > 0 ? POLLOUT : 0)), 0};
  }
  if (listener.fd >= 0 && n < room) out[n++] = {listener.fd, POLLIN, 0};
  return n;
}

bool lircd_ready(int fd, short revents) {
  if (fd < 0) return false;
  if (fd == listener.fd) {
    accept_one();
    return true;
  }
  for (LircdClient &c : table) {
    if (c.fd != fd) continue;
    serve(c, revents);
    return true;
  }
  return false;
}

void lircd_key(int code, int count, const char *button, bool remote) {
  char line[kKeyLineMax];
  const size_t len = format_lircd_key(code, count, button, remote ? kRemoteName : kFrontName, line);
  if (len == 0) return;
  // Sent at once: a key waits for no turn.
  for (LircdClient &c : table) {
    if (c.fd < 0) continue;
    queue(c, line, len);
    if (!flush(c)) drop(c);
  }
}

void lircd_hangup() {
  if (socket_path == nullptr) return;
  reopen_if_gone(socket_path, socket_group, listener);
  for (LircdClient &c : table) {
    if (c.fd < 0) continue;
    queue(c, kLircdSighup, sizeof kLircdSighup - 1);
    if (!flush(c)) drop(c);
  }
}

void close_lircd() {
  for (LircdClient &c : table) drop(c);
  if (socket_path != nullptr) close_listener(socket_path, listener);
}

}  // namespace paneld
