// How front_paneld is stopped: SIGTERM, SIGINT and SIGHUP end the loop.
#pragma once

#include <signal.h>

namespace paneld {

extern volatile sig_atomic_t stop_requested;
void install_stop_handlers();

}  // namespace paneld
