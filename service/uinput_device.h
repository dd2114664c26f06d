// The panel as a kernel input device through /dev/uinput: every program that
// reads a keyboard gets its keys, with no lircd in between.
#pragma once

namespace paneld {

// Makes the device, named after the panel's board, declaring the board's
// keys (needs init_front). A device that cannot be made is said once on standard error;
// false then, and the keys go on along the other paths.
bool open_uinput();
bool uinput_open();
// EV_KEY with `value` (0 release, 1 press, 2 autorepeat), then a report.
void uinput_key(unsigned short number, int value);
void close_uinput();

}  // namespace paneld
