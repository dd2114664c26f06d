#include "service/say.h"

#include <cstdarg>
#include <cstdio>

namespace paneld {

namespace {

// A path of a Unix socket and the longest error text fit with room to spare.
constexpr size_t kSayMax = 384;

}  // namespace

void say(const char *format, ...) {
  char text[kSayMax];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::fprintf(stderr, "front_paneld: %s\n", text);
}

}  // namespace paneld
