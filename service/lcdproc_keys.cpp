#include "service/lcdproc_keys.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace paneld {

namespace {

struct LcddName {
  const char *ours;  // front_test's name, remote or front side
  const char *lcdd;
};

// LCDd's own navigation names; every other key keeps the name the service's
// key lines give it (NUM_5, MENU, FNT_POWER, ...).
constexpr LcddName kLcddNames[] = {
    {"UP", "Up"},       {"FNT UP", "Up"},       {"DOWN", "Down"},   {"FNT DOWN", "Down"},
    {"LEFT", "Left"},   {"FNT LEFT", "Left"},   {"RIGHT", "Right"}, {"FNT RIGHT", "Right"},
    {"OK", "Enter"},    {"FNT OK", "Enter"},    {"EXIT", "Escape"}, {"FNT EXIT", "Escape"},
};

struct Reservation {
  int slot = -1;
  bool exclusive = false;
  char name[kKeyNameMax + 1] = {};
};

std::array<Reservation, kReservationsMax> table;

bool named(const Reservation &r, const char *name) { return r.slot >= 0 && std::strcmp(r.name, name) == 0; }

}  // namespace

void lcdd_key_name(const KeyEvent &event, char (&out)[kKeyNameMax + 1]) {
  for (const LcddName &n : kLcddNames)
    if (std::strcmp(n.ours, event.name) == 0) return (void)std::snprintf(out, sizeof out, "%s", n.lcdd);
  size_t len = 0;
  for (const char *p = event.name; *p != '\0' && len < kKeyNameMax; ++p) out[len++] = *p == ' ' ? '_' : *p;
  while (len > 0 && out[len - 1] == '_') --len;
  out[len] = '\0';
}

bool reserve_key(int slot, const char *name, bool exclusive) {
  if (std::strlen(name) > kKeyNameMax) return false;
  Reservation *free_place = nullptr;
  for (Reservation &r : table) {
    if (r.slot < 0) {
      if (free_place == nullptr) free_place = &r;
      continue;
    }
    if (!named(r, name)) continue;
    if (r.slot == slot && !exclusive && !r.exclusive) return true;
    if (r.exclusive || exclusive) return false;
  }
  if (free_place == nullptr) return false;
  free_place->slot = slot;
  free_place->exclusive = exclusive;
  std::snprintf(free_place->name, sizeof free_place->name, "%s", name);
  return true;
}

void release_key(int slot, const char *name) {
  for (Reservation &r : table)
    if (named(r, name) && r.slot == slot) r.slot = -1;
}

void release_keys(int slot) {
  for (Reservation &r : table)
    if (r.slot == slot) r.slot = -1;
}

int key_receiver(const char *name, int showing) {
  for (const Reservation &r : table)
    if (named(r, name) && (r.exclusive || r.slot == showing)) return r.slot;
  return -1;
}

}  // namespace paneld
