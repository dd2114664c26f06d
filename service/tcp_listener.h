// The TCP port LCDproc's clients connect to.
#pragma once

#include <cstdint>

namespace paneld {

struct TcpAddress {
  uint32_t host = 0;  // network order; loopback unless an address is named
  uint16_t port = 0;
};

// "PORT" (on 127.0.0.1) or "ADDR:PORT" with an IPv4 address; false otherwise.
bool parse_tcp_address(const char *text, TcpAddress &address);
// A non-blocking listening socket, or -1 with a message on standard error.
int open_tcp_listener(const TcpAddress &address);

}  // namespace paneld
