// The library's process state back to that of a fresh process, so that one
// process can run many independent sessions: a test program running all its
// cases, a fuzzer running input after input. Not for applications.
#pragma once

// Closes the device as frontdev_close does (giving a serial line back its own
// settings), then clears every variable the library keeps between calls and
// gives the fatal signals it took back their default action.
void reset_front_state();
