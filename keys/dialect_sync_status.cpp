// State of the kind-8 decoder: a release is known by the key pressed before it.
#include "front_panel.h"

uint8_t backup_key;
uint8_t end_flag;
