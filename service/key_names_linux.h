// Our key codes as Linux input keys: the names lircd's clients match and the
// numbers the kernel's input devices report. One table serves both paths, so
// a key is the same key to irexec and to a program reading /dev/input.
#pragma once

#include <cstddef>
#include <span>

namespace paneld {

struct LinuxKey {
  unsigned short number;     // KEY_OK of <linux/input-event-codes.h>
  unsigned short name_at;    // in a pool of names (app/name_pool.h)
  const char *name() const;  // "KEY_OK"
};

// The Linux key of a common key code pressed on the remote or on the panel;
// null for codes that are no key (sleep and wake requests, unknown codes).
const LinuxKey *linux_key_of(int code, bool remote);

struct BoardKey {
  int code;  // common key code
  const LinuxKey *key;
};

// Every key the board's key map can deliver from one side (from the panel:
// its buttons alone), each code once, in the order of the map's raw codes.
// Needs init_front (the map is built).
size_t board_keys(bool remote, std::span<BoardKey> out);
// Room for any board's keys of one side.
inline constexpr size_t kBoardKeysMax = 128;

}  // namespace paneld
