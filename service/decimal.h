// Counts on the command line (seconds, a port): plain decimal digits.
#pragma once

namespace paneld {

// The number `text` spells, when it is 1 to `max`; false for anything else
// (empty, a sign, a blank, another character, 0, more than max).
inline bool positive_decimal(const char *text, long max, long &out) {
  long v = 0;
  if (text[0] == '\0') return false;
  for (const char *p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (*p - '0');
    if (v > max) return false;
  }
  if (v == 0) return false;
  out = v;
  return true;
}

}  // namespace paneld
