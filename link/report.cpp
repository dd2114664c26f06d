#include "link/report.h"

#include <cstdarg>

void report_to(FILE *stream, const char *op, int number, const char *format, ...) {
  std::fprintf(stream, "F_%s:%d ", op, number);
  va_list args;
  va_start(args, format);
  std::vfprintf(stream, format, args);
  va_end(args);
}
