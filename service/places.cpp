#include "service/places.h"

#include <sys/socket.h>
#include <unistd.h>

namespace paneld {

namespace {

bool privileged(uid_t uid) { return uid == 0 || uid == geteuid(); }

}  // namespace

// Root and the service's user may take any place; the others leave the kept
// places free and hold at most their share.
bool may_enter(uid_t uid, int used, int of_user, const Share &share) {
  if (used >= share.places) return false;
  if (privileged(uid)) return true;
  return used < share.places - share.kept && of_user < share.per_user;
}

uid_t peer_uid(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return static_cast<uid_t>(-1);
  return cred.uid;
}

}  // namespace paneld
