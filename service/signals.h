// How front_paneld is stopped (SIGTERM, SIGINT) and told to reopen what it
// owns (SIGHUP, as lircd is).
#pragma once

#include <signal.h>

namespace paneld {

extern volatile sig_atomic_t stop_requested;
extern volatile sig_atomic_t hangup_requested;
void install_stop_handlers();

}  // namespace paneld
