// Keys as LCDproc clients know them: LCDd's names for the board's keys, and
// which client reserved which, exclusively or shared, as LCDd keeps them.
#pragma once

#include "service/clients.h"
#include "service/key_line.h"

namespace paneld {

// One client's reservations, and room beside every client of one address
// at its quota (kPerUser).
inline constexpr int kReservationsPerClient = 16;
inline constexpr int kReservationsMax = 128;
static_assert(kPerUser * kReservationsPerClient < kReservationsMax);
inline constexpr int kKeyNameMax = 23;

// The LCDd name of a key ("Up", "Enter", ...; other keys by their own name
// with blanks as '_'). Writes a NUL-ended name into `out`.
void lcdd_key_name(const KeyEvent &event, char (&out)[kKeyNameMax + 1]);

// False when the client holds its quota, or when the key is already
// another's in a way that excludes this one: an exclusive reservation takes
// a key no one else holds, and nobody shares a key held exclusively.
bool reserve_key(int slot, const char *name, bool exclusive);
void release_key(int slot, const char *name);
void release_keys(int slot);
int reservations_of(int slot);
// Who gets the key: its exclusive holder, else its shared holder when that
// client's screen shows (`showing`, or -1); -1 for none.
int key_receiver(const char *name, int showing);

}  // namespace paneld
