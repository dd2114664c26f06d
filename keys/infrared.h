// Key polling over the infrared driver.
#pragma once

#include <sys/time.h>

#include <cstdint>

extern struct timeval ir_key_time;

#include "keys/keys.h"

// A key from the driver: MainGetKey's (paced) or the take's, which gives
// FRONTPANEL_LINE_FAILED for a readable driver that gave nothing.
int ir_key(KeyPace pace);
// While a repeating key is held, the pace at which to call again, in ms;
// -1 otherwise.
int ir_timeout_ms();

// The repeat filter of a held key, given the time of day now: reads and
// writes current_key, past_key, tmp_key, ir_key_time and gIrTimeDiff.
void ir_repeat_filter(const timeval &now, KeyPace pace = KeyPace::paced);

// The repeat filter and its public variables as in a fresh process.
void reset_infrared_state();
