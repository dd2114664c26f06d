// The service's own lines on standard error, each "front_paneld: " and the
// message, in one write so that a line is never split by another writer.
#pragma once

namespace paneld {

void say(const char *format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace paneld
