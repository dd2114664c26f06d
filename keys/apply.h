// The one place that acts on what the key frame scanners found: it posts
// key events, starts sleep, wake and power-off, and stores the EEPROM data.
#pragma once

#include "keys/scan.h"

void apply_found(const keyscan::Found &found);
