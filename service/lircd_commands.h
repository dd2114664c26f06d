// lircd's socket protocol, as Debian's irw, irexec and irsend speak it: the
// reply block to each command and the line of each key.
#pragma once

#include <cstddef>
#include <span>

#include "service/key_names_linux.h"

namespace paneld {

// The version lircd's clients are told: the protocol we follow is its.
inline constexpr char kLircdVersion[] = "0.10.1";
inline constexpr char kLircdSighup[] = "BEGIN\nSIGHUP\nEND\n";
// To a connection that finds no place for it, before it is closed.
inline constexpr char kLircdBusy[] =
    "BEGIN\nBUSY\nERROR\nDATA\n1\nno place is left for this client\nEND\n";
// A command line, without its newline; irsend's are far shorter.
inline constexpr size_t kLircdLineMax = 256;

struct LircdRemote {
  const char *name;
  std::span<const BoardKey> keys;
};

// Writes the reply block to one command line (as the client wrote it, without
// its newline); returns its length, 0 when it does not fit `out`.
size_t answer_lircd(std::span<const char> line, std::span<const LircdRemote> remotes,
                    std::span<char> out);
// The ERROR block to a line longer than kLircdLineMax, echoing `start`, its
// first kLircdLineMax bytes; its length, 0 when it does not fit `out`.
size_t refuse_long_lircd(std::span<const char> start, std::span<char> out);
// "<code, 16 hex digits> <count, 2 hex digits> <button> <remote>\n"; its
// length, 0 when it does not fit.
size_t format_lircd_key(int code, int count, const char *button, const char *remote,
                        std::span<char> out);

}  // namespace paneld
