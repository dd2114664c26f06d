// The top room: bringing the panel up, on top of every floor below.
#pragma once

// The start-up sequence of the board's family, then its blank display.
void run_startup();
void clear_front_display();
