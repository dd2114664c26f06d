#include "front/reset.h"

#include "keys/infrared.h"
#include "keys/keys.h"
#include "link/key_events.h"
#include "link/link.h"
#include "link/received.h"
#include "panel/panel.h"
#include "power/power.h"

// The device first: its close still needs the saved line settings and the
// descriptor that the channel's reset forgets.
void reset_front_state() {
  frontdev_close();
  reset_channel_state();
  reset_board_state();
  clear_received();
  reset_key_map();
  reset_key_events();
  reset_apply_state();
  reset_eeprom_state();
  reset_sync_status_state();
  reset_infrared_state();
  reset_indicator_state();
  reset_power_state();
}
