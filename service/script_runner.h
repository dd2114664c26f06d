// The box's standby and wake-up scripts, run for the library in a child the
// loop watches instead of on the loop's own thread: one at a time, a newer
// one waiting its turn, each stopped after a time limit.
#pragma once

#include "service/millis.h"

namespace paneld {

// From now on the library hands its scripts here.
void take_over_scripts(int limit_seconds);
// Notes a script that ended or ran out of time; starts the one waiting.
void reap_scripts(Millis now_ms);
// When the running script's time is up, in ms from now; -1 when none runs.
int script_timeout(Millis now_ms);
// While on, the library's scripts are not run (the panel's state is being
// replayed: the box is already where the script would take it).
void silence_scripts(bool on);
// The service stops: the waiting script is forgotten, the running one's
// process group sent SIGTERM, and SIGKILL once the script ended or
// kStopGraceMs have passed.
inline constexpr Millis kStopGraceMs = 1000;
void stop_scripts();

}  // namespace paneld
