// One request line of a client, answered: at once unless it needs the panel.
#pragma once

#include <span>

#include "service/panel_ops.h"

namespace paneld {

// What the service last sent the panel.
PanelState &panel_state();
// True when the request went to the panel: the client's turn ends with it.
bool answer_request(int slot, std::span<const char> line);
// The line's display text, once a turn: only when another text shows now.
void show_wanted_text(bool force);

}  // namespace paneld
