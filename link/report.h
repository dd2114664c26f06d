// The library's one way to report: "F_<operation>:<number> <message>", the
// site taken from the table of link/sites.h.
#pragma once

#include <cstdio>

#include "link/sites.h"

// The name of a reporting operation.
const char *op_name(Op op);

void report_to(FILE *stream, Site site, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
// On standard error, where nearly every report goes.
void report(Site site, const char *format, ...) __attribute__((format(printf, 2, 3)));

inline void report_write_failure(Site site) { report(site, "Can not write front device\n"); }

inline void report_fip_failure(Site site) { report(site, "fail to send fip message\n"); }

// A null pointer sends nothing: reported with the operation's name, and the
// caller returns.
inline bool reject_null(const void *pointer, Site site) {
  if (pointer != nullptr) return false;
  report(site, "Null pointer\n");
  return true;
}
