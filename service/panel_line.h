// The panel's line as the service holds it: opened once, watched for
// hang-ups, and opened again only when it is surely the panel again.
#pragma once

#include "service/daemon_options.h"
#include "service/millis.h"

namespace paneld {

// The first start; true when the device opened.
bool open_panel(const DaemonOptions &options);
// The descriptor to wait on, -1 while the line is down.
int panel_wait_fd();
bool panel_up();
// Takes what the line holds (after it was readable, or its time-out came):
// each key result goes to `deliver`; a hang-up takes the line down.
void serve_panel(short revents, Millis now_ms, void (*deliver)(int value));
// When the panel wants a call without input, in ms from now; -1 never.
int panel_timeout(Millis now_ms);
// Tries a line that is down, when its retry is due; true when it came back.
bool retry_panel(const DaemonOptions &options, Millis now_ms);
void close_panel();

}  // namespace paneld
