// The parser of kinds 3 and 4 over the receive buffer, with both front models.
#include "harness.h"
#include "parser_driver.h"

namespace {
constexpr Board kBoards[] = {{3, 1}, {4, 1}, {3, 2}, {4, 2}};
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  harness_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  run_parser_input(kBoards, data, size);
  return 0;
}
