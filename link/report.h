// The library's one way to report: "F_<operation>:<number> <message>".
#pragma once

#include <cstdio>

void report_to(FILE *stream, const char *op, int number, const char *format, ...)
    __attribute__((format(printf, 4, 5)));

inline void report_write_failure(const char *op, int number) {
  report_to(stderr, op, number, "Can not write front device\n");
}

inline void report_fip_failure(const char *op, int number) {
  report_to(stderr, op, number, "fail to send fip message\n");
}

// A null pointer sends nothing: reported with the operation's name, and the
// caller returns.
inline bool reject_null(const void *pointer, const char *op, int number) {
  if (pointer != nullptr) return false;
  report_to(stderr, op, number, "Null pointer\n");
  return true;
}
