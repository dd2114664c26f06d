// What each LCDproc widget holds and how it is drawn on the board's display:
// bars, icons and big digits in the characters every panel has.
#pragma once

#include <span>

#include "service/board_display.h"
#include "service/lcdproc_screens.h"

namespace paneld {

// LCDd's cell, in pixels: bar lengths count in these.
inline constexpr int kCellWidth = 5;
inline constexpr int kCellHeight = 8;
// LCDd's frame: the unit of scroller speeds and screen durations.
inline constexpr long kFrameMs = 125;

// "string", "hbar", ...: false for a name LCDd does not know.
bool widget_type_of(const char *name, WidgetType &type);

enum class SetResult : unsigned char { Ok, Arguments, Icon };
// The arguments of widget_set after the screen and widget ids, every
// number brought within the display as it is set.
SetResult set_widget(Widget &widget, DisplaySize size, std::span<const char *const> args);

// The screen `frames` frames after it began to show, `size.width` characters
// a line, lines one after the other; `out` holds width * height + 1. Returns
// the cells its widgets visited: at most one line of the display a widget.
int render_screen(int screen, DisplaySize size, long frames, std::span<char> out);
// Frames from `frames` to the screen's next change; -1 when nothing moves.
long frames_to_change(int screen, long frames);

}  // namespace paneld
