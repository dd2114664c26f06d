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

// Built at compile time: packed once into a pool far too big to learn the
// size, then again into one of exactly that size.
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

template <size_t Size, class Row, size_t N>
struct Packed {
  Pool<Size> pool;
  std::array<Row, N> rows;
};

// Each row of `source` made by `make(row, pool)`, which places its names.
template <size_t Size, class Row, class Source, size_t N, class Make>
constexpr Packed<Size, Row, N> pack(const Source (&source)[N], Make make) {
  Packed<Size, Row, N> p{};
  for (size_t i = 0; i < N; ++i) p.rows[i] = make(source[i], p.pool);
  return p;
}

}  // namespace names
