// Internal interface of power, sleep, standby and the controller's clock:
// the operations that differ by frame family, one table per family.
#pragma once

#include <time.h>

#include <cstdint>

#include "front_panel.h"
#include "link/protocol.h"
#include "link/sites.h"

void set_power_off();

// What a family does for each power operation; a null entry: what the
// public operation does for a family without its own.
struct PowerOps {
  void (*sleep)(int sleep) = nullptr;  // null: the library keeps the sleep state
  void (*power_cut)() = nullptr;       // null: the plain power-cut frame
  void (*power_off)(int mode) = nullptr;
  int (*power_status)(int wait) = nullptr;  // null: 0
  void (*updating)(int on) = nullptr;
  void (*power_save)() = nullptr;
  void (*set_clock)(const tm &local,
                    int zero_seconds) = nullptr;  // null: the broken-down time as it is
};

extern const PowerOps plain7_power;
extern const PowerOps sync8_power;

// The table of the board's family.
const PowerOps &power_ops();

// Requests that take 0 or 1: no code is defined for other values, and
// sending one anyway would hand the controller a request it was never built
// for. Reported at the request's plain site, as the box always logged it.
bool accept_switch(Site site, int value);

// The codes of a request that takes 0 or 1.
struct SwitchCodes {
  uint8_t for_0;
  uint8_t for_1;
};
inline uint8_t switch_code(SwitchCodes codes, int value) {
  return value == 1 ? codes.for_1 : codes.for_0;
}

// The same codes go out in the plain power command and the synchronised
// power group.
inline constexpr SwitchCodes kSleepCodes{proto::kPowerWake, proto::kPowerSleep};
inline constexpr SwitchCodes kPowerOffCodes{proto::kPowerOff0, proto::kPowerOff1};
inline constexpr SwitchCodes kUpdateCodes{proto::kUpdateOff, proto::kUpdateOn};

// Runs a script of the box (kind 7's standby and wake-up) with the caller's
// runner, or through the shell and waits for it.
void run_box_script(const char *command);
// The caller's runner; null: the library runs the scripts itself.
extern frontpanel_script_runner script_runner;

// is_sleeping and the script runner as in a fresh process, for reset_front_state.
void reset_power_state();
