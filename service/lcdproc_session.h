// LCDproc's client protocol (0.3) on the service: each LCDproc client's
// commands and replies, its screens on the display share, its keys.
#pragma once

#include <span>

#include "service/board_display.h"
#include "service/key_line.h"
#include "service/millis.h"

namespace paneld {

// The display every greeting names and every screen is drawn for.
void start_lcdproc(int kind, DisplaySize size);
// One request line of an LCDproc client, answered.
void answer_lcdproc(int slot, std::span<const char> line);
void refuse_long_lcdproc_line(int slot);
// After the turns: each client's screen on the share, and "listen" and
// "ignore" to the clients whose screen began or stopped showing.
void refresh_lcdproc(Millis now_ms);
// When a scroller on the showing screen steps next, in ms; 0 when the share
// changed since the last refresh; -1 for never.
int lcdproc_timeout(Millis now_ms);
// A key pressed: "key NAME" to the client that reserved it, if any.
void lcdproc_key(const KeyEvent &event);
// A client left (LCDproc or not): its screens and keys go; the share changed.
void lcdproc_left(int slot);

}  // namespace paneld
