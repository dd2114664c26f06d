/*
 * Turns signals into flags that a handler may set at any moment, leaving the work to whoever reads
 * them; SIGPIPE is ignored so a write to a closed peer returns an error.
 */
#include "service/signals.h"

namespace paneld {

volatile sig_atomic_t stop_requested = 0;
volatile sig_atomic_t hangup_requested = 0;

namespace {

void on_stop(int) { stop_requested = 1; }
void on_hangup(int) { hangup_requested = 1; }

}  // namespace

void install_stop_handlers() {
  struct sigaction action {};
  action.sa_handler = on_stop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  action.sa_handler = on_hangup;
  sigaction(SIGHUP, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

}  // namespace paneld
