// Fixed places for a socket's clients, shared fairly among the box's users:
// one user's forgotten connections must not lock the others out.
#pragma once

#include <sys/types.h>

namespace paneld {

struct Share {
  int places;    // in all
  int per_user;  // the most one user other than root and the service's own holds
  int kept;      // left for root and the service's own user when the rest are taken
};

// Whether a connection of `uid` may take a place, with `used` places taken,
// `of_user` of them by `uid`.
bool may_enter(uid_t uid, int used, int of_user, const Share &share);
// The peer's user, from the socket's credentials; -1 when it has none (TCP).
uid_t peer_uid(int fd);

}  // namespace paneld
