/*
 * Turns an address text into a host and port, then into a listening IPv4 socket. The host is in
 * network order from parsing on, while the port stays in host order until the bind.
 */
#include "service/tcp_listener.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "service/decimal.h"
#include "service/say.h"

namespace paneld {

namespace {

constexpr int kBacklog = 16;
constexpr size_t kAddressMax = 16;  // "255.255.255.255" and its NUL
constexpr long kPortMax = 65535;

bool port_of(const char *text, uint16_t &port) {
  long v = 0;
  if (!positive_decimal(text, kPortMax, v)) return false;
  port = static_cast<uint16_t>(v);
  return true;
}

}  // namespace

bool parse_tcp_address(const char *text, TcpAddress &a) {
  const char *colon = std::strrchr(text, ':');
  if (colon == nullptr) {
    a.host = htonl(INADDR_LOOPBACK);
    return port_of(text, a.port);
  }
  const size_t len = static_cast<size_t>(colon - text);
  // The limit leaves at least one zero byte after the copy, which inet_pton needs to find the end.
  // An empty host, as in ":8080", is refused and not taken as loopback.
  if (len == 0 || len >= kAddressMax) return false;
  char host[kAddressMax] = {};
  std::memcpy(host, text, len);
  in_addr parsed{};
  if (inet_pton(AF_INET, host, &parsed) != 1) return false;
  // The host is stored before the port is checked, so after a false return the address may be half
  // changed.
  a.host = parsed.s_addr;
  return port_of(colon + 1, a.port);
}

int open_tcp_listener(const TcpAddress &a) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  // A restarted service takes its port back while old connections linger.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = a.host;
  address.sin_port = htons(a.port);
  if (bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
      listen(fd, kBacklog) == 0)
    return fd;
  // The message comes before close(), which could overwrite errno.
  say("cannot serve LCDproc on port %u: %s", static_cast<unsigned>(a.port), std::strerror(errno));
  close(fd);
  return -1;
}

}  // namespace paneld
