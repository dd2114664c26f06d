// Marker files, made directly rather than through a shell: run as root, a
// shell's touch would follow a link any local user can plant in /tmp, and
// would be looked up through PATH on every reply the line brings.
#include "link/markers.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "link/report.h"

namespace {

constexpr char kDefaultDir[] = "/tmp";
constexpr mode_t kMode = 0644;

// O_NONBLOCK: a FIFO planted under the name must not hold the library until
// someone reads it. O_NOCTTY: nor may a terminal planted there become ours.
constexpr int kOpenFlags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

void refuse(const char *path, const char *reason) {
  report(site::kMarker, "Can not create marker %s: %s\n", path, reason);
}

const char *open_failure(int error) {
  // O_NOFOLLOW answers a link at the name with ELOOP.
  if (error == ELOOP) return "a symbolic link, not followed";
  return std::strerror(error);
}

}  // namespace

const char *marker_dir() {
  const char *dir = std::getenv("FRONT_MARKER_DIR");
  return dir != nullptr && dir[0] != '\0' ? dir : kDefaultDir;
}

void touch_marker(const char *name) {
  char path[PATH_MAX];
  const int n = std::snprintf(path, sizeof path, "%s/%s", marker_dir(), name);
  if (n < 0 || static_cast<size_t>(n) >= sizeof path) {
    refuse(name, "the folder's name is too long");
    return;
  }
  const int fd = open(path, kOpenFlags, kMode);
  if (fd < 0) {
    refuse(path, open_failure(errno));
    return;
  }
  struct stat st {};
  // A marker is never linked elsewhere: a hard link planted under its name
  // would have the library touch another user's file.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    refuse(path, "not a regular file");
  else if (st.st_nlink > 1)
    refuse(path, "a hard link, left alone");
  else if (futimens(fd, nullptr) != 0)
    refuse(path, std::strerror(errno));
  close(fd);
}
