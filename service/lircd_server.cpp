// Fixed places, each with its own bounded queue. A client that reads nothing
// loses key lines, never the service's time; its commands wait while its
// queue has no room for a whole reply, and are taken again as soon as it has.
#include "service/lircd_server.h"

#include <errno.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "service/key_names_linux.h"
#include "service/lircd_commands.h"
#include "service/listener.h"
#include "service/places.h"

namespace paneld {

namespace {

constexpr size_t kRawSize = 512;
constexpr size_t kOutSize = 8192;
constexpr size_t kReplyRoom = 6144;  // LIST of the largest key map, and its echo
constexpr size_t kKeyLineMax = 96;
constexpr Share kLircdShare{kLircdClients, kLircdPerUser, kLircdKept};

struct LircdClient {
  int fd = -1;
  uid_t uid = 0;
  char raw[kRawSize];
  size_t raw_at = 0, raw_len = 0;
  char in[kLircdLineMax];
  size_t in_len = 0;
  bool skipping = false;  // a line too long for a command, up to its newline
  bool ended = false;     // sent all it will send; leaves once its blocks are out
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
  c.skipping = c.ended = false;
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

std::span<char> room(LircdClient &c) { return {c.out + c.out_len, kOutSize - c.out_len}; }

void answer(LircdClient &c) {
  BoardKey remote_keys[kBoardKeysMax], front_keys[kBoardKeysMax];
  const LircdRemote remotes[] = {
      {kRemoteName, std::span<const BoardKey>(remote_keys, board_keys(true, remote_keys))},
      {kFrontName, std::span<const BoardKey>(front_keys, board_keys(false, front_keys))},
  };
  c.out_len += answer_lircd(std::span<const char>(c.in, c.in_len), remotes, room(c));
}

bool room_for_reply(const LircdClient &c) { return kOutSize - c.out_len >= kReplyRoom; }

// Takes received bytes while a reply fits. A line too long is answered as
// soon as it is known to be, so that a client that never ends it is told.
void take_commands(LircdClient &c) {
  while (c.raw_at < c.raw_len && room_for_reply(c)) {
    const char ch = c.raw[c.raw_at++];
    if (ch == '\n') {
      if (!c.skipping) answer(c);
      c.skipping = false;
      c.in_len = 0;
    } else if (c.skipping) {
      continue;
    } else if (c.in_len == kLircdLineMax) {
      c.out_len += refuse_long_lircd(std::span<const char>(c.in, c.in_len), room(c));
      c.skipping = true;
    } else {
      c.in[c.in_len++] = ch;
    }
  }
}

// Answers what was received for as long as the client reads the blocks:
// received bytes never wait for an event that will not come. False when the
// client is gone.
bool pump(LircdClient &c) {
  for (;;) {
    take_commands(c);
    if (!flush(c)) return false;
    if (c.raw_at == c.raw_len || !room_for_reply(c)) return true;
  }
}

// False when the client is gone.
bool receive(LircdClient &c) {
  const ssize_t n = recv(c.fd, c.raw, sizeof c.raw, MSG_DONTWAIT);
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  if (n == 0) {
    c.ended = true;
    return true;
  }
  c.raw_at = 0;
  c.raw_len = static_cast<size_t>(n);
  return true;
}

bool reads(const LircdClient &c) { return !c.ended && c.raw_at == c.raw_len && room_for_reply(c); }

void accept_one() {
  const int fd = accept4(listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd >= 0) lircd_take(fd, peer_uid(fd));
}

// Sent at once: a line waits for no turn. Its flush may make room for the
// blocks of commands that waited for it.
void tell(const char *line, size_t len) {
  for (LircdClient &c : table) {
    if (c.fd < 0) continue;
    queue(c, line, len);
    if (!pump(c)) drop(c);
  }
}

void serve(LircdClient &c, short revents) {
  bool alive = (revents & POLLNVAL) == 0;
  if (alive && (revents & (POLLIN | POLLHUP | POLLERR)) != 0 && reads(c)) alive = receive(c);
  if (alive) alive = pump(c);
  if (!alive || (c.ended && c.raw_at == c.raw_len && c.out_len == 0)) drop(c);
}

}  // namespace

bool open_lircd(const char *path, const char *group) {
  socket_path = path;
  socket_group = group;
  return open_listener(path, group, listener);
}

bool lircd_open() { return listener.fd >= 0; }

bool lircd_take(int fd, uid_t uid) {
  int used = 0, of_user = 0;
  for (const LircdClient &c : table) {
    used += c.fd >= 0 ? 1 : 0;
    of_user += c.fd >= 0 && c.uid == uid ? 1 : 0;
  }
  if (may_enter(uid, used, of_user, kLircdShare)) {
    for (LircdClient &c : table) {
      if (c.fd >= 0) continue;
      c.fd = fd;
      c.uid = uid;
      return true;
    }
  }
  send(fd, kLircdBusy, sizeof kLircdBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  close(fd);
  return false;
}

size_t lircd_poll(pollfd *out, size_t room) {
  size_t n = 0;
  for (const LircdClient &c : table) {
    if (c.fd < 0 || n == room) continue;
    out[n++] = {c.fd, static_cast<short>((reads(c) ? POLLIN : 0) | (c.out_len > 0 ? POLLOUT : 0)),
                0};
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
  if (len != 0) tell(line, len);
}

void lircd_hangup() {
  if (socket_path == nullptr) return;
  reopen_if_gone(socket_path, socket_group, listener);
  tell(kLircdSighup, sizeof kLircdSighup - 1);
}

void close_lircd() {
  for (LircdClient &c : table) drop(c);
  if (socket_path != nullptr) close_listener(socket_path, listener);
}

}  // namespace paneld
