/*
 * Translates key events to the names LCDproc clients use and keeps one table of which client slot
 * reserved which name. reserve_key fills the table, the release functions empty it, and
 * key_receiver reads it to choose who gets a key. Names are compared exactly, so a reservation
 * must use the spelling lcdd_key_name writes.
 */
#include "service/lcdproc_keys.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "service/word_list.h"

namespace paneld {

namespace {

// LCDd's own navigation names, each after ours (front_test's name, remote
// or front side); every other key keeps the name the service's key lines
// give it (NUM_5, MENU, FNT_POWER, ...).
constexpr char kLcddNames[] =
    "UP\0Up\0FNT UP\0Up\0DOWN\0Down\0FNT DOWN\0Down\0LEFT\0Left\0FNT LEFT\0Left\0"
    "RIGHT\0Right\0FNT RIGHT\0Right\0OK\0Enter\0FNT OK\0Enter\0EXIT\0Escape\0FNT EXIT\0Escape\0";
static_assert(word_count(kLcddNames) % 2 == 0);

// Zero bytes at the start: no room in the program file.
struct Reservation {
  bool held;
  bool exclusive;
  int slot;
  char name[kKeyNameMax + 1];
};

std::array<Reservation, kReservationsMax> table;

bool named(const Reservation &r, const char *name) {
  return r.held && std::strcmp(r.name, name) == 0;
}

}  // namespace

void lcdd_key_name(const KeyEvent &event, char (&out)[kKeyNameMax + 1]) {
  const int ours = word_index(kLcddNames, event.name);
  // Even places hold our names, odd ones LCDd's: FNT UP at place 2 becomes the Up at 3.
  if (ours >= 0 && ours % 2 == 0)
    return (void)std::snprintf(out, sizeof out, "%s", word_at(kLcddNames, ours + 1));
  size_t len = 0;
  for (const char *p = event.name; *p != '\0' && len < kKeyNameMax; ++p)
    out[len++] = *p == ' ' ? '_' : *p;
  while (len > 0 && out[len - 1] == '_') --len;
  out[len] = '\0';
}

// The scan goes on past the first free place, as a conflicting holder may sit after it. A holder
// asking again for its shared key succeeds without a second entry, even at the quota; going from
// shared to exclusive needs a release first.
bool reserve_key(int slot, const char *name, bool exclusive) {
  if (std::strlen(name) > kKeyNameMax) return false;
  Reservation *free_place = nullptr;
  int held = 0;
  for (Reservation &r : table) {
    held += r.held && r.slot == slot ? 1 : 0;
    if (!r.held) {
      if (free_place == nullptr) free_place = &r;
      continue;
    }
    if (!named(r, name)) continue;
    if (r.slot == slot && !exclusive && !r.exclusive) return true;
    if (r.exclusive || exclusive) return false;
  }
  if (free_place == nullptr || held >= kReservationsPerClient) return false;
  free_place->held = true;
  free_place->slot = slot;
  free_place->exclusive = exclusive;
  std::snprintf(free_place->name, sizeof free_place->name, "%s", name);
  return true;
}

void release_key(int slot, const char *name) {
  for (Reservation &r : table)
    if (named(r, name) && r.slot == slot) r.held = false;
}

void release_keys(int slot) {
  for (Reservation &r : table)
    if (r.held && r.slot == slot) r.held = false;
}

int reservations_of(int slot) {
  int n = 0;
  for (const Reservation &r : table) n += r.held && r.slot == slot ? 1 : 0;
  return n;
}

// An exclusive reservation shares its name with no other row, so the order of the rows cannot
// change the answer.
int key_receiver(const char *name, int showing) {
  for (const Reservation &r : table)
    if (named(r, name) && (r.exclusive || r.slot == showing)) return r.slot;
  return -1;
}

}  // namespace paneld
