// What each request does to the panel, through the library's public
// operations, and what the service remembers of it (the panel is never read back).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "service/request.h"

namespace paneld {

enum class Power : uint8_t { Awake, Asleep, Off };

struct PanelState {
  char text[kTextMax + 1] = {};
  int led = -1;         // last LED code sent, -1 before any
  int brightness = -1;  // last level sent, -1 before any
  bool display_on = true;
  uint8_t icons = 0;  // bit per Icon that is on
  Power power = Power::Awake;
};

void show_text(const char *text, PanelState &state);
// The panel requests: led, icon, brightness, display, clock, sleep, wake, power-off.
void apply_to_panel(const Request &request, PanelState &state);
// A panel whose line came back shows nothing of what it was sent: all of it
// again, the text and the standby too (what runs the box's standby script is
// the caller's to silence).
void replay_state(const PanelState &state);
// "text=\"...\" led=N icons=a,b brightness=N display=on power=awake"
size_t format_state(const PanelState &state, std::span<char> out);

}  // namespace paneld
