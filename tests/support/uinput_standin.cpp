// A stand-in for /dev/uinput, preloaded into front_paneld by the host tests,
// whose machines have no such device: opening the device's name opens the
// file that FRONT_TEST_UINPUT names instead, and the device's requests
// (ioctl) on it succeed and do nothing. The file then holds what a reader of
// the input device would get: the device's description, then every event.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/types.h>

namespace {

int standin = -1;

template <typename Fn>
Fn next(const char *name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

using OpenFn = int (*)(const char *, int, ...);

int open_as(const char *real_name, const char *path, int flags, mode_t mode) {
  const char *to = getenv("FRONT_TEST_UINPUT");
  const OpenFn real = next<OpenFn>(real_name);
  if (to == nullptr || strcmp(path, "/dev/uinput") != 0) return real(path, flags, mode);
  standin = real(to, flags, mode);
  return standin;
}

mode_t mode_of(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char *path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  return open_as("open", path, flags, mode);
}

int open64(const char *path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  return open_as("open64", path, flags, mode);
}

int ioctl(int fd, unsigned long request, ...) {
  va_list args;
  va_start(args, request);
  void *arg = va_arg(args, void *);
  va_end(args);
  if (fd >= 0 && fd == standin) return 0;
  return next<int (*)(int, unsigned long, ...)>("ioctl")(fd, request, arg);
}

int close(int fd) {
  if (fd >= 0 && fd == standin) standin = -1;
  return next<int (*)(int)>("close")(fd);
}

}  // extern "C"
