// Internal interface of power and board services.
#pragma once

void set_power_off();
