// Internal interface of power and board services.
#pragma once

void set_power_off();

// is_sleeping as in a fresh process, for reset_front_state.
void reset_power_state();
