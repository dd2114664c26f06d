// Each key along the paths beside the service's own key lines: lircd's
// socket and the kernel's input device. Both get the same strokes, so a key
// held on the remote is held for both.
#pragma once

#include "service/key_line.h"

namespace paneld {

// One key result of the panel (`value`), as key_event_of split it.
void route_key(int value, const KeyEvent &event);
// After each turn of the panel's keys: a key the line no longer holds goes up.
void route_after_turn();

}  // namespace paneld
