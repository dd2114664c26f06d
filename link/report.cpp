#include "link/report.h"

#include <cstdarg>

namespace {

// A site without an operation prints the bare line.
void vreport(FILE *stream, const Site &site, const char *format, va_list args) {
  if (site.op != nullptr) std::fprintf(stream, "F_%s:%d ", site.op, site.number);
  std::vfprintf(stream, format, args);
}

}  // namespace

void report_to(FILE *stream, const Site &site, const char *format, ...) {
  va_list args;
  va_start(args, format);
  vreport(stream, site, format, args);
  va_end(args);
}

void report(const Site &site, const char *format, ...) {
  va_list args;
  va_start(args, format);
  vreport(stderr, site, format, args);
  va_end(args);
}
