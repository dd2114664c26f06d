// State of the kind-8 decoder: a release is known by the key pressed before it.
#include "front_panel.h"
#include "keys/keys.h"

uint8_t backup_key;
uint8_t end_flag;

void reset_sync_status_state() {
  backup_key = 0;
  end_flag = 0;
}
