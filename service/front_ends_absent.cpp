// Stand-ins for the front-ends a build leaves out (service/front_ends.h):
// nothing opens, nothing is waited on, no key goes anywhere. Linked ahead of
// the core, they keep the core's real front-ends out of the program.
#include <poll.h>

#include <cstddef>

#include "service/front_ends.h"
#include "service/key_paths.h"
#include "service/lircd_server.h"
#include "service/uinput_device.h"

namespace paneld {

#if !FRONT_PANELD_LIRCD
bool open_lircd(const char *, const char *) { return false; }
bool lircd_open() { return false; }
size_t lircd_poll(pollfd *, size_t) { return 0; }
bool lircd_ready(int, short) { return false; }
void lircd_key(int, int, const char *, bool) {}
void lircd_hangup() {}
void close_lircd() {}
#endif

#if !FRONT_PANELD_UINPUT
bool open_uinput() { return false; }
bool uinput_open() { return false; }
void uinput_key(unsigned short, int) {}
void close_uinput() {}
#endif

// With neither, no key has a path beside the service's own lines.
#if !FRONT_PANELD_LIRCD && !FRONT_PANELD_UINPUT
void route_key(int, const KeyEvent &) {}
void route_after_turn() {}
#endif

}  // namespace paneld
