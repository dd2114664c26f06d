#include "link/report.h"

#include <cstdarg>
#include <cstring>

// Walks the names: reports are rare, and a table of offsets would be data.
const char *op_name(Op op) {
  const char *name = kOpNames;
  for (auto i = static_cast<size_t>(op); i > 0; --i) name += std::strlen(name) + 1;
  return name;
}

namespace {

// A site without an operation prints the bare line.
void vreport(FILE *stream, Site site, const char *format, va_list args) {
  if (site_op(site) != Op::none)
    std::fprintf(stream, "F_%s:%d ", op_name(site_op(site)), site_number(site));
  std::vfprintf(stream, format, args);
}

}  // namespace

void report_to(FILE *stream, Site site, const char *format, ...) {
  va_list args;
  va_start(args, format);
  vreport(stream, site, format, args);
  va_end(args);
}

void report(Site site, const char *format, ...) {
  va_list args;
  va_start(args, format);
  vreport(stderr, site, format, args);
  va_end(args);
}
