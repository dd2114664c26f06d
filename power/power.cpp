// Power, sleep and standby: one code byte to the controller per request.
#include "power/power.h"

#include <cstdio>
#include <cstdlib>

#include "keys/keys.h"
#include "link/link.h"
#include "link/protocol.h"
#include "link/report.h"

int32_t is_sleeping;

namespace {

// Where each request reports a failed frame: the plain frame of kind 7 and
// the synchronised frame of kind 8 have call sites of their own.
struct PowerSite {
  const char *op;
  int plain_number;
  int sync_number;
};

constexpr PowerSite kSleepSite{"set_sleep_mode", 1586, 1605};
constexpr PowerSite kPowerOffSite{"power_off", 3158, 3178};
constexpr PowerSite kStatusSite{"get_power_status", 3118, 3136};
constexpr PowerSite kUpdateSite{"set_updating_mode", 1830, 1847};
constexpr PowerSite kPowerSaveSite{"go_power_save_mode", 1554, 0};
constexpr int kPowerCutSyncNumber = 1653;

// The codes of a request that takes 0 or 1.
struct SwitchCodes {
  uint8_t for_0;
  uint8_t for_1;
};

constexpr SwitchCodes kSleepCodes{proto::kPowerWake, proto::kPowerSleep};
constexpr SwitchCodes kPowerOffCodes{proto::kPowerOff0, proto::kPowerOff1};
constexpr SwitchCodes kUpdateCodes{proto::kUpdateOff, proto::kUpdateOn};

// Kind 7 runs the box's own scripts around the controller's standby, and
// shows the state on the front LEDs.
struct Kind7Sleep {
  const char *script;
  int led_code;
};

constexpr Kind7Sleep kKind7Wake{"sh /DISK2/etc/wakeup.sh", 2};
constexpr Kind7Sleep kKind7Sleep{"sh /DISK2/etc/standby.sh", 1};

// Kinds 1 to 6 keep the sleep state in the library and hand each transition
// to the application as a key.
struct SleepTransition {
  int32_t from;
  int number;
  const char *message;
  uint8_t code;
  uint8_t key;
};

constexpr SleepTransition kLeaveSleep{1, 1618, "Go out sleeping...zzzZZZ\n", proto::kPowerWake34,
                                      kWakeRequest};
constexpr SleepTransition kEnterSleep{0, 1629, "Go sleeping...zzzZZZ\n", proto::kPowerSleep34,
                                      kSleepRequest};

bool is_switch_value(int value) { return value == 0 || value == 1; }

// No code is defined for other values; sending one anyway would hand the
// controller a request it was never built for.
bool accept_switch(const PowerSite &site, int value) {
  if (is_switch_value(value)) return true;
  report_to(stderr, site.op, site.plain_number, "Invalid argument %d\n", value);
  return false;
}

uint8_t switch_code(SwitchCodes codes, int value) { return value == 1 ? codes.for_1 : codes.for_0; }

void send_power7(const PowerSite &site, uint8_t code) {
  send_plain_code_reported(site.op, site.plain_number, proto::kCmdPower7, code);
}

void send_power8(const PowerSite &site, uint8_t code) {
  send_sync_code_reported(site.op, site.sync_number, proto::kGroupPower, code);
}

void run_script(const char *command) {
  std::fflush(stdout);
  int ignored = std::system(command);
  (void)ignored;
}

void sleep_kind7(int sleep) {
  const Kind7Sleep &step = sleep == 1 ? kKind7Sleep : kKind7Wake;
  run_script(step.script);
  front_led_control(step.led_code);
  send_power7(kSleepSite, switch_code(kSleepCodes, sleep));
}

// The state and the key change whatever the write's outcome: on kinds 1, 2,
// 5 and 6 the writer refuses the plain frame, and the application still has
// to see the transition.
void sleep_own_state(const SleepTransition &step) {
  if (is_sleeping != step.from) return;
  report_to(stderr, "set_sleep_mode", step.number, "%s", step.message);
  send_plain_code(proto::kCmdPower34, step.code);
  post_sleep_transition(step.key);
  is_sleeping = 1 - step.from;
}

}  // namespace

void set_sleep_mode(int sleep) {
  switch (finfo.stb) {
    case 7:
      if (accept_switch(kSleepSite, sleep)) sleep_kind7(sleep);
      return;
    case 8:
      if (accept_switch(kSleepSite, sleep))
        send_power8(kSleepSite, switch_code(kSleepCodes, sleep));
      return;
    default:
      if (sleep == 1) sleep_own_state(kEnterSleep);
      if (sleep == 0) sleep_own_state(kLeaveSleep);
      return;
  }
}

void set_power_off() {
  switch (finfo.stb) {
    case 8:
      send_sync_code_reported("set_power_off", kPowerCutSyncNumber, proto::kGroupPowerOff,
                              proto::kPowerCut);
      return;
    default:
      // Kind 7 takes this one request with the command of kinds 3 and 4.
      send_plain_code(proto::kCmdPower34, proto::kPowerCut);
      return;
  }
}

void power_off(int mode) {
  switch (finfo.stb) {
    case 7:
      if (accept_switch(kPowerOffSite, mode))
        send_power7(kPowerOffSite, switch_code(kPowerOffCodes, mode));
      return;
    case 8:
      if (accept_switch(kPowerOffSite, mode))
        send_power8(kPowerOffSite, switch_code(kPowerOffCodes, mode));
      return;
    default:
      return;
  }
}

int get_power_status(int wait) {
  switch (finfo.stb) {
    case 7:
      send_power7(kStatusSite, proto::kPowerStatus);
      return wait != 0 ? frontdev_ack() : 0;
    case 8:
      // The kind-8 controller's power reports reach the key parser instead.
      send_power8(kStatusSite, proto::kPowerStatus);
      return 1;
    default:
      return 0;
  }
}

void set_updating_mode(int on) {
  switch (finfo.stb) {
    case 7:
      if (accept_switch(kUpdateSite, on))
        send_power7(kUpdateSite, switch_code(kUpdateCodes, on));
      return;
    case 8:
      if (accept_switch(kUpdateSite, on))
        send_power8(kUpdateSite, switch_code(kUpdateCodes, on));
      return;
    default:
      return;
  }
}

void go_power_save_mode() {
  switch (finfo.stb) {
    case 7:
      send_power7(kPowerSaveSite, proto::kPowerSave);
      return;
    default:
      return;
  }
}

void reset_power_state() { is_sleeping = 0; }
