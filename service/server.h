// front_paneld's loop: the panel, the listening socket and the clients.
#pragma once

#include "service/daemon_options.h"
#include "service/listener.h"

namespace paneld {

// Serves until SIGTERM or SIGINT (SIGHUP reopens what it owns); the listener
// is open and the panel has been tried. `lcdproc_fd`: LCDproc's listening
// socket, or -1. Returns the exit status.
int serve(const DaemonOptions &options, Listener &listener, int lcdproc_fd = -1);

}  // namespace paneld
