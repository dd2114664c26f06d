// Key polling over the infrared driver.
#pragma once

#include <sys/time.h>

#include <cstdint>

extern struct timeval ir_key_time;

// MainGetKey pauses while a key is held; the key take leaves the pause to
// its caller.
enum class IrPace : uint8_t { paced, unpaced };

int get_ir_key(IrPace pace);
int take_ir_key();
// When a held repeating key next comes back, in ms; -1 for no held key.
int ir_timeout_ms();

// The repeat filter of a held key, given the time of day now: reads and
// writes current_key, past_key, tmp_key, ir_key_time and gIrTimeDiff.
void ir_repeat_filter(const timeval &now, IrPace pace = IrPace::paced);

// The repeat filter and its public variables as in a fresh process.
void reset_infrared_state();
