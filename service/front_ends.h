// The front-ends a front_paneld carries beside its own socket and LCDproc's
// port: lircd's socket and the kernel's input device. A box maker who ships
// only LCDproc's programs builds without them (FRONT_PANELD_LIRCD and
// FRONT_PANELD_UINPUT OFF) and gets a smaller program: their code, their
// options and their lines in --help go. The core is built with both.
#pragma once

#ifndef FRONT_PANELD_LIRCD
#define FRONT_PANELD_LIRCD 1
#endif
#ifndef FRONT_PANELD_UINPUT
#define FRONT_PANELD_UINPUT 1
#endif

namespace paneld {

inline constexpr bool kLircdBuilt = FRONT_PANELD_LIRCD != 0;
inline constexpr bool kUinputBuilt = FRONT_PANELD_UINPUT != 0;

}  // namespace paneld
