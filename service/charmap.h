// Text from LCDproc clients (UTF-8, or Latin-1 where a byte sequence is not
// UTF-8) onto the characters every panel can take: printable ASCII.
#pragma once

#include <cstddef>
#include <span>

namespace paneld {

// What stands for a character the table has no plain form of.
inline constexpr char kUnknownMark = '?';

// Writes at most `out.size() - 1` characters and a terminating NUL; returns
// how many characters it wrote.
size_t to_panel_text(std::span<const char> in, std::span<char> out);

}  // namespace paneld
