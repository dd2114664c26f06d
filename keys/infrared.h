// Key polling over the infrared driver.
#pragma once

#include <sys/time.h>

#include <cstdint>

extern struct timeval ir_key_time;

int get_ir_key();

// The repeat filter of a held key, given the time of day now: reads and
// writes current_key, past_key, tmp_key, ir_key_time and gIrTimeDiff.
void ir_repeat_filter(const timeval &now);

// The repeat filter and its public variables as in a fresh process.
void reset_infrared_state();
