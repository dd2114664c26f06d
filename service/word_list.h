// Lists of names packed in one string literal, each name ended by its NUL and
// the list by an empty name: unlike a table of pointers, such a list needs
// no relocations in a position-independent program, and costs only its bytes.
#pragma once

#include <span>

namespace paneld {

// The position of `word` in the list, or -1.
int word_index(const char *list, const char *word);
// The same for a word that is a piece of a line.
int word_index(const char *list, std::span<const char> word);
// The name at `index` (which must be in the list).
const char *word_at(const char *list, int index);

// How many names the list holds: for the static_asserts of parallel tables.
constexpr int word_count(const char *list) {
  int n = 0;
  for (; *list != '\0'; ++n)
    while (*list++ != '\0') {
    }
  return n;
}

}  // namespace paneld
