// Power requests of kind 8: the synchronised power group with one code byte.
#include "link/link.h"
#include "link/protocol.h"
#include "power/power.h"

namespace {

void send_power(Site site, uint8_t code) {
  send_sync_code_reported(site, proto::kGroupPower, code);
}

// Each request that takes 0 or 1 reports a bad value at its plain site.
void standby(int sleep) {
  if (accept_switch(site::kSleepPlain, sleep))
    send_power(site::kSleepSync, switch_code(kSleepCodes, sleep));
}

void power_cut() {
  send_sync_code_reported(site::kPowerCutSync, proto::kGroupPowerOff, proto::kPowerCut);
}

void switch_off(int mode) {
  if (accept_switch(site::kPowerOffPlain, mode))
    send_power(site::kPowerOffSync, switch_code(kPowerOffCodes, mode));
}

// The controller's power reports reach the key parser instead of a reply.
int power_status(int) {
  send_power(site::kStatusSync, proto::kPowerStatus);
  return 1;
}

void updating(int on) {
  if (accept_switch(site::kUpdatePlain, on))
    send_power(site::kUpdateSync, switch_code(kUpdateCodes, on));
}

}  // namespace

const PowerOps sync8_power = {
    .sleep = standby,
    .power_cut = power_cut,
    .power_off = switch_off,
    .power_status = power_status,
    .updating = updating,
};
