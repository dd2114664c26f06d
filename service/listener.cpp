#include "service/listener.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "service/say.h"

namespace paneld {

namespace {

constexpr mode_t kSocketUmask = 0117;  // leaves rw for owner and group: 0660
constexpr int kBacklog = 16;

// "front_paneld: PATH: REASON"; false, for the caller to return.
bool fail(const char *path, int error) {
  say("%s: %s", path, std::strerror(error));
  return false;
}

bool address_of(const char *path, sockaddr_un &address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path[0] == '\0' || std::strlen(path) >= sizeof address.sun_path) {
    say("socket path too long or empty: %s", path);
    return false;
  }
  std::memcpy(address.sun_path, path, std::strlen(path));
  return true;
}

// Only a socket nobody answers on is removed: never a file, link or live service.
bool clear_stale(const char *path, const sockaddr_un &address) {
  struct stat st {};
  if (lstat(path, &st) != 0) return errno == ENOENT;
  if (!S_ISSOCK(st.st_mode)) {
    say("%s exists and is not a socket; not replaced", path);
    return false;
  }
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  const int r = connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address);
  const int error = errno;
  close(probe);
  if (r == 0) {
    say("another service is serving %s", path);
    return false;
  }
  if (error != ECONNREFUSED) return fail(path, error);
  return unlink(path) == 0 || errno == ENOENT;
}

// Two services started at once must not both see the socket as stale: the
// one that holds the lock beside it is the only one that looks. The lock file
// stays (removing it would let a third service lock another file).
bool take_lock(const char *path, Listener &listener) {
  char lock_path[sizeof(sockaddr_un::sun_path) + 8];
  std::snprintf(lock_path, sizeof lock_path, "%s.lock", path);
  const int fd = open(lock_path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return fail(lock_path, errno);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    say("%s is not a plain file; not used", lock_path);
    close(fd);
    return false;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    say("another service is serving %s", path);
    close(fd);
    return false;
  }
  listener.lock_fd = fd;
  return true;
}

bool give_group(const char *path, const char *group) {
  if (group == nullptr) return true;
  const struct group *g = getgrnam(group);
  if (g == nullptr) {
    say("no such group: %s", group);
    return false;
  }
  if (lchown(path, static_cast<uid_t>(-1), g->gr_gid) != 0) return fail(path, errno);
  return true;
}

bool bind_socket(int fd, const char *path, const sockaddr_un &address) {
  const mode_t old = umask(kSocketUmask);
  const int r = bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
  umask(old);
  if (r == 0) return true;
  return fail(path, errno);
}

}  // namespace

bool open_listener(const char *path, const char *group, Listener &listener) {
  sockaddr_un address{};
  if (!address_of(path, address) || !take_lock(path, listener)) return false;
  if (!clear_stale(path, address)) {
    close_listener(path, listener);
    return false;
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    close_listener(path, listener);
    return false;
  }
  struct stat st {};
  if (!bind_socket(fd, path, address) || lstat(path, &st) != 0) {
    close(fd);
    close_listener(path, listener);
    return false;
  }
  listener.fd = fd;
  listener.dev = st.st_dev;
  listener.ino = st.st_ino;
  if (!give_group(path, group) || listen(fd, kBacklog) != 0) {
    close_listener(path, listener);
    return false;
  }
  return true;
}

void close_listener(const char *path, Listener &listener) {
  if (listener.fd >= 0) {
    close(listener.fd);
    listener.fd = -1;
    struct stat st {};
    if (lstat(path, &st) == 0 && st.st_dev == listener.dev && st.st_ino == listener.ino)
      unlink(path);
  }
  // Last: the socket is gone before another service may take the path.
  if (listener.lock_fd >= 0) close(listener.lock_fd);
  listener.lock_fd = -1;
}

bool reopen_if_gone(const char *path, const char *group, Listener &listener) {
  struct stat st {};
  if (listener.fd >= 0 && lstat(path, &st) == 0 && st.st_dev == listener.dev &&
      st.st_ino == listener.ino)
    return true;
  close_listener(path, listener);
  return open_listener(path, group, listener);
}

}  // namespace paneld
