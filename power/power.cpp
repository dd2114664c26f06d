// Power, sleep and standby: what each family does, and the sleep state the
// library keeps for the families whose controller keeps none.
#include "power/power.h"

#include "link/board.h"
#include "link/key_events.h"
#include "link/link.h"
#include "link/protocol.h"
#include "link/report.h"

int32_t is_sleeping;

namespace {

// The library keeps the sleep state and hands each transition to the
// application as a key. The message is held in the row: a pointer in a
// table costs the shared library a relocation.
struct SleepTransition {
  int32_t from;
  Site site;
  char message[26];
  uint8_t code;
  uint8_t key;
};

// Indexed by set_sleep_mode's argument: one copy of the transition's code
// serves both ways.
constexpr SleepTransition kTransitions[] = {
    {1, site::kLeaveSleep, "Go out sleeping...zzzZZZ\n", proto::kPowerWake34, kWakeRequest},
    {0, site::kEnterSleep, "Go sleeping...zzzZZZ\n", proto::kPowerSleep34, kSleepRequest},
};

// The state and the key change whatever the write's outcome: where the
// writer refuses the plain frame, the application still has to see the
// transition.
void sleep_own_state(const SleepTransition &step) {
  if (is_sleeping != step.from) return;
  report(step.site, "%s", step.message);
  send_plain_code(proto::kCmdPower34, step.code);
  post_sleep_transition(step.key);
  is_sleeping = 1 - step.from;
}

// The families whose controller keeps its own power state have nothing here.
constexpr PowerOps kOwnState{};

}  // namespace

const PowerOps &power_ops() {
  switch (family()) {
    case Family::plain7: return plain7_power;
    case Family::sync8: return sync8_power;
    case Family::plain34:
    case Family::sync12:
    case Family::infrared:
    case Family::none: break;
  }
  return kOwnState;
}

bool accept_switch(Site site, int value) {
  if (value == 0 || value == 1) return true;
  report(site, "Invalid argument %d\n", value);
  return false;
}

void set_sleep_mode(int sleep) {
  if (const auto op = power_ops().sleep) {
    op(sleep);
    return;
  }
  if (sleep == 0 || sleep == 1) sleep_own_state(kTransitions[sleep]);
}

void set_power_off() {
  if (const auto op = power_ops().power_cut) {
    op();
    return;
  }
  send_plain_code(proto::kCmdPower34, proto::kPowerCut);
}

void power_off(int mode) {
  if (const auto op = power_ops().power_off) op(mode);
}

int get_power_status(int wait) {
  const auto op = power_ops().power_status;
  return op != nullptr ? op(wait) : 0;
}

void set_updating_mode(int on) {
  if (const auto op = power_ops().updating) op(on);
}

void go_power_save_mode() {
  if (const auto op = power_ops().power_save) op();
}

void reset_power_state() {
  is_sleeping = 0;
  script_runner = nullptr;
}
