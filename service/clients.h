// The service's clients: their sockets, what they sent and what they still
// have to receive. Fixed places, shared fairly among the box's users.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "service/outbox.h"
#include "service/request.h"

namespace paneld {

inline constexpr int kMaxClients = 16;
// Places no single user other than root and the service's own may fill: one
// user's forgotten connections must not lock the others out.
inline constexpr int kPerUser = 6;
// Places kept for root and the service's own user when the rest are taken.
inline constexpr int kKeptPlaces = 2;

inline constexpr size_t kReadChunk = 512;

struct Client {
  int fd = -1;
  uid_t uid = 0;
  uint32_t host = 0;     // a TCP peer's address (network order); 0 on the local socket
  char raw[kReadChunk];  // received, not yet taken
  size_t raw_at = 0, raw_len = 0;
  char in[kLineMax];
  size_t in_len = 0;
  bool skipping = false;
  bool keys = false;
  bool ended = false;    // sent all it will send; leaves once its answers are out
  bool lcdproc = false;  // speaks LCDproc's protocol, came through its port
  Outbox out;
};

std::span<Client> clients();
int client_count();

// Accepts one connection, or refuses it with "err busy"; the slot, or -1.
// A TCP peer has no user: each address has one user's share of places.
int accept_client(int listen_fd, bool lcdproc = false);
// Receives when what came before has been taken; false when nothing new came.
void receive(int slot);
// True while replies have room and bytes are waiting to become lines.
bool has_pending(const Client &c);
bool wants_input(const Client &c);

enum class Taken : unsigned char { None, Line, TooLong };
// The next whole line (no newline, no CR) of what was received.
Taken take_line(Client &c, std::span<const char> &line);

void send_line(Client &c, const char *line);
// Closes a client that ended and has nothing left to send; true when it did.
bool leave_if_done(int slot);
void drop_client(int slot);
// Writes what each socket takes; drops the gone, lets the finished leave.
void flush_clients(void (*on_drop)(int slot));
void close_clients();

}  // namespace paneld
