// Names packed end to end in one array, each distinct name once, and found
// by their offset in it. A table of pointers costs a position-independent
// program a relocation a name, and a table of fixed rows pads every name to
// the longest; on the box the two cost the service more than 1 KB.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace names {

constexpr bool same(const char *a, const char *b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return *a == *b;
}

constexpr size_t length(const char *s) {
  size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

// Built at compile time: fill a pool far too big to learn the size, then
// fill one of exactly that size (see the tables that use it).
template <size_t Size>
struct Pool {
  std::array<char, Size> text{};
  size_t used = 0;

  // Where the name starts, added at the end when it is not there yet.
  constexpr uint16_t place(const char *name) {
    for (size_t at = 0; at < used; at += length(text.data() + at) + 1)
      if (same(text.data() + at, name)) return static_cast<uint16_t>(at);
    const size_t at = used;
    for (const char *p = name; *p != '\0'; ++p) text[used++] = *p;
    text[used++] = '\0';
    return static_cast<uint16_t>(at);
  }
};

// Room for working out a pool's size.
inline constexpr size_t kSizingRoom = 4096;

}  // namespace names
