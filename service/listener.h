// The service's Unix stream socket: made safely, removed only if still ours.
#pragma once

#include <sys/types.h>

namespace paneld {

struct Listener {
  int fd = -1;
  int lock_fd = -1;  // held while the socket is ours: PATH.lock
  dev_t dev = 0;
  ino_t ino = 0;
};

// Locks PATH.lock (a second service started at the same time stops there),
// then binds `path` with mode 0660 (group `group` when not null). A stale socket
// file is replaced; a live one, or anything that is not a socket, is refused
// with a message on standard error. False on failure.
bool open_listener(const char *path, const char *group, Listener &listener);
void close_listener(const char *path, Listener &listener);
// Makes the socket again when its file no longer is ours (removed, replaced
// by a cleaner of /run); true when the listener is open afterwards.
bool reopen_if_gone(const char *path, const char *group, Listener &listener);

}  // namespace paneld
