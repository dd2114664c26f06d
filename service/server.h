// front_paneld's poll loop: the panel, the listening socket and the clients.
#pragma once

#include "service/daemon_options.h"
#include "service/listener.h"

namespace paneld {

inline constexpr int kMaxClients = 16;

// Serves until SIGTERM or SIGINT; the panel has been started and the
// listener opened. Returns the exit status.
int serve(const DaemonOptions &options, Listener &listener);
// Starts (or restarts) the panel; true when its device is open.
bool start_panel(const DaemonOptions &options);
void install_stop_handlers();

}  // namespace paneld
