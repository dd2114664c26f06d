// lircd's socket beside the service's own: every key as a key line to every
// client, and each client's commands answered in lircd's blocks.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cstddef>

namespace paneld {

inline constexpr char kRemoteName[] = "REMOTE";  // the remote control
inline constexpr char kFrontName[] = "FRONT";    // the panel's own buttons
// Places, shared as the service's own socket shares its: root and the
// service's own user may take any; every other user holds at most
// kLircdPerUser and leaves the last kLircdKept free.
inline constexpr int kLircdClients = 8;
inline constexpr int kLircdPerUser = 3;
inline constexpr int kLircdKept = 2;
// The listener and every client.
inline constexpr size_t kLircdPollMax = 1 + kLircdClients;

// Made like the service's socket (mode 0660, `group`, a lock beside it);
// false, said on standard error, when it cannot be served.
bool open_lircd(const char *path, const char *group);
bool lircd_open();
// Takes a connection of user `uid` when the share lets it in; otherwise
// tells it kLircdBusy and closes it. True when taken.
bool lircd_take(int fd, uid_t uid);
// The descriptors to wait on; returns how many it wrote.
size_t lircd_poll(pollfd *out, size_t room);
// True when `fd` is one of ours (and it was served).
bool lircd_ready(int fd, short revents);
// A key's line to every client; `count` 0 on a press.
void lircd_key(int code, int count, const char *button, bool remote);
// lircd's convention for SIGHUP: the socket is made again if its file went,
// and every client gets the SIGHUP block.
void lircd_hangup();
void close_lircd();

}  // namespace paneld
