// The box's own standby and wake-up scripts: run by the library, or handed
// to a runner of the caller's.
#include <cstdio>
#include <cstdlib>

#include "power/power.h"

// Null rather than the library's runner: a function's address in a global
// costs the shared library a relocation.
frontpanel_script_runner script_runner;

void frontpanel_run_scripts_with(frontpanel_script_runner runner) { script_runner = runner; }

void run_box_script(const char *command) {
  if (script_runner != nullptr) {
    script_runner(command);
    return;
  }
  // The child shares stdout: what is buffered goes out before the script's lines.
  std::fflush(stdout);
  int ignored = std::system(command);
  (void)ignored;
}
