// Power requests of kind 7: the power command with one code byte, the box's
// own standby and wake-up scripts around the controller's standby.
#include "link/link.h"
#include "link/protocol.h"
#include "link/report.h"
#include "power/power.h"

namespace {

constexpr int kYearBase = 100;  // years from 2000, tm counts from 1900
constexpr int kFirstMonth = 1;  // months from 1, tm counts from 0

// The state is shown on the front LEDs. The command is held in the row: a
// pointer in a table costs the shared library a relocation.
struct Standby {
  char script[25];
  uint8_t led_code;
};

constexpr Standby kWake{"sh /DISK2/etc/wakeup.sh", 2};
constexpr Standby kSleep{"sh /DISK2/etc/standby.sh", 1};

void send_power(Site site, uint8_t code) {
  send_plain_code_reported(site, proto::kCmdPower7, code);
}

void standby(int sleep) {
  if (!accept_switch(site::kSleepPlain, sleep)) return;
  const Standby &step = sleep == 1 ? kSleep : kWake;
  run_box_script(step.script);
  send_plain_code_reported(site::kLedPlain, proto::kCmdLed, step.led_code);
  send_power(site::kSleepPlain, switch_code(kSleepCodes, sleep));
}

void switch_off(int mode) {
  if (accept_switch(site::kPowerOffPlain, mode))
    send_power(site::kPowerOffPlain, switch_code(kPowerOffCodes, mode));
}

int power_status(int wait) {
  send_power(site::kStatusPlain, proto::kPowerStatus);
  return wait != 0 ? frontdev_ack() : 0;
}

void updating(int on) {
  if (accept_switch(site::kUpdatePlain, on))
    send_power(site::kUpdatePlain, switch_code(kUpdateCodes, on));
}

void power_save() { send_power(site::kPowerSave, proto::kPowerSave); }

void set_clock(const tm &local, int zero_seconds) {
  const uint8_t fields[] = {low_byte(local.tm_year - kYearBase),
                            low_byte(local.tm_mon + kFirstMonth),
                            low_byte(local.tm_mday),
                            low_byte(local.tm_hour),
                            low_byte(local.tm_min),
                            low_byte(zero_seconds != 0 ? 0 : local.tm_sec)};
  send_plain_reported(site::kClockSet, proto::kCmdClock7, fields);
}

}  // namespace

// The power cut goes out as for kinds 3 and 4: the family has no entry for it.
const PowerOps plain7_power = {
    .sleep = standby,
    .power_off = switch_off,
    .power_status = power_status,
    .updating = updating,
    .power_save = power_save,
    .set_clock = set_clock,
};
