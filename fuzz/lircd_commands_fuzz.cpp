// front_paneld's lircd socket with clients that connect as one user or
// another, write what they like in pieces of any size, read or do not, shut
// their writing side or leave, between key lines. After every step: each
// client's blocks echo its commands in order, one block each and never more;
// whether a connection was let in is the share's answer, and one refused
// reads the BUSY block and the end. Once every client has read all there is,
// every command has had its block.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "service/lircd_commands.h"
#include "service/lircd_server.h"

namespace {

using namespace paneld;

void check(bool ok, const char *what) {
  if (ok) return;
  std::fprintf(stderr, "broken invariant: %s\n", what);
  std::abort();
}

struct Input {
  const uint8_t *data;
  size_t size, at = 0;
  bool more() const { return at < size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
};

struct Peer {
  int fd = -1;
  uid_t uid = 0;
  bool writes = true;
  std::string line;  // the command under way, as the service keeps it
  bool skipping = false;
  std::vector<std::string> commands;  // each block's echo, in order
  std::string got;
};

constexpr uid_t kUsers[] = {0, 1001, 1002, 1003};
constexpr size_t kPeersMax = 16;

// The service's view of a line: a newline ends it, its 257th byte makes it a
// refused command, echoed by its first 256, skipped to its newline.
void sent(Peer &p, const char *bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const char ch = bytes[i];
    if (ch == '\n') {
      if (!p.skipping) p.commands.push_back(p.line);
      p.line.clear();
      p.skipping = false;
    } else if (p.skipping) {
      continue;
    } else if (p.line.size() == kLircdLineMax) {
      p.commands.push_back(p.line);
      p.skipping = true;
    } else {
      p.line += ch;
    }
  }
}

// The next line from `at`; false when no whole line is left.
bool next_line(const std::string &text, size_t &at, std::string &line) {
  const size_t nl = text.find('\n', at);
  if (nl == std::string::npos) return false;
  line = text.substr(at, nl - at);
  at = nl + 1;
  return true;
}

// The blocks received so far, whole ones only: each must echo the next command.
size_t check_blocks(const Peer &p) {
  size_t at = 0, blocks = 0;
  std::string line;
  while (next_line(p.got, at, line)) {
    if (line != "BEGIN") {
      check(line.size() > 17 && line[16] == ' ', "a line between blocks that is no key line");
      continue;
    }
    std::string echo, status, word;
    if (!next_line(p.got, at, echo) || !next_line(p.got, at, status) || !next_line(p.got, at, word))
      break;
    check(blocks < p.commands.size(), "a block for no command");
    check(echo == p.commands[blocks], "a block echoes another command than the next");
    check(status == "SUCCESS" || status == "ERROR", "neither SUCCESS nor ERROR");
    if (word == "DATA") {
      std::string count;
      if (!next_line(p.got, at, count)) break;
      bool whole = true;
      for (unsigned long i = std::strtoul(count.c_str(), nullptr, 10); i > 0 && whole; --i)
        whole = next_line(p.got, at, word);
      if (!whole || !next_line(p.got, at, word)) break;
    }
    check(word == "END", "the block does not end where its count says");
    ++blocks;
  }
  return blocks;
}

// The loop's turns until nothing is ready; true when anything was.
bool turns() {
  bool any = false;
  for (int turn = 0; turn < 1024; ++turn) {
    pollfd fds[kLircdPollMax];
    const size_t n = lircd_poll(fds, kLircdPollMax);
    if (poll(fds, n, 0) <= 0) return any;
    any = true;
    for (size_t i = 0; i < n; ++i)
      if (fds[i].revents != 0) lircd_ready(fds[i].fd, fds[i].revents);
  }
  return any;
}

bool read_all(Peer &p) {
  bool any = false;
  char chunk[4096];
  ssize_t n;
  while (p.fd >= 0 && (n = recv(p.fd, chunk, sizeof chunk, MSG_DONTWAIT)) > 0) {
    p.got.append(chunk, static_cast<size_t>(n));
    any = true;
  }
  return any;
}

bool privileged(uid_t uid) { return uid == 0 || uid == geteuid(); }

// Whether the share lets `uid` in, with the places `peers` hold.
bool share_lets_in(const std::vector<Peer> &peers, uid_t uid, bool half_closed_hold) {
  int used = 0, of_user = 0;
  for (const Peer &p : peers) {
    const bool holds = p.fd >= 0 && (p.writes || half_closed_hold);
    used += holds ? 1 : 0;
    of_user += holds && p.uid == uid ? 1 : 0;
  }
  return used < kLircdClients &&
         (privileged(uid) || (used < kLircdClients - kLircdKept && of_user < kLircdPerUser));
}

// A client that shut its writing side leaves once its blocks are sent, which
// this side cannot see: it may or may not hold a place still.
void connect_one(std::vector<Peer> &peers, uid_t uid) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) return;
  const bool surely_in = share_lets_in(peers, uid, true);
  const bool maybe_in = share_lets_in(peers, uid, false);
  const bool taken = lircd_take(ends[1], uid);
  check(!taken || maybe_in, "let in past the share");
  check(taken || !surely_in, "refused within the share");
  if (taken) {
    Peer p;
    p.fd = ends[0];
    p.uid = uid;
    peers.push_back(p);
    return;
  }
  Peer refused;
  refused.fd = ends[0];
  read_all(refused);
  check(refused.got == kLircdBusy, "a refused connection was not told so");
  char more;
  check(recv(ends[0], &more, 1, MSG_DONTWAIT) == 0, "a refused connection stays open");
  close(ends[0]);
}

void step(Input &in, std::vector<Peer> &peers) {
  const uint8_t op = in.byte() % 6;
  Peer *p = peers.empty() ? nullptr : &peers[in.byte() % peers.size()];
  switch (op) {
    case 0:
      if (peers.size() < kPeersMax) connect_one(peers, kUsers[in.byte() % std::size(kUsers)]);
      break;
    case 1: {
      if (p == nullptr || p->fd < 0 || !p->writes) break;
      // Up to 4 KiB at once: more than the service takes in one read.
      const size_t wanted = (in.byte() + 1u) * (in.byte() % 16 + 1u);
      const size_t n = std::min(wanted, in.size - in.at);
      const ssize_t put = send(p->fd, in.data + in.at, n, MSG_DONTWAIT | MSG_NOSIGNAL);
      in.at += n;
      if (put > 0)
        sent(*p, reinterpret_cast<const char *>(in.data + in.at - n), static_cast<size_t>(put));
      break;
    }
    case 2:
      if (p != nullptr) read_all(*p);
      break;
    case 3:
      if (p != nullptr && p->fd >= 0) close(p->fd), p->fd = -1;
      break;
    case 4: lircd_key(in.byte(), in.byte() % 4, "KEY_OK", in.byte() % 2 == 0); break;
    case 5:
      if (p != nullptr && p->fd >= 0) shutdown(p->fd, SHUT_WR), p->writes = false;
      break;
  }
  turns();
  for (const Peer &each : peers)
    if (each.fd >= 0) check_blocks(each);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Input in{data, size};
  std::vector<Peer> peers;
  while (in.more()) step(in, peers);
  // Every client reads all there is: then each of its commands had its block.
  for (int round = 0; round < 10000; ++round) {
    bool any = false;
    for (Peer &p : peers) any = read_all(p) || any;
    if (!turns() && !any) break;
  }
  for (const Peer &p : peers)
    if (p.fd >= 0) check(check_blocks(p) == p.commands.size(), "a command had no block");
  close_lircd();
  for (const Peer &p : peers)
    if (p.fd >= 0) close(p.fd);
  return 0;
}
