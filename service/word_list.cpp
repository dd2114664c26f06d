/*
 * Walks the packed names by stepping over each one and its NUL until the empty name, so positions
 * count from 0 and a word found twice gives its first position.
 */
#include "service/word_list.h"

#include <cstring>

namespace paneld {

int word_index(const char *list, const char *word) {
  for (int i = 0; *list != '\0'; ++i, list += std::strlen(list) + 1)
    if (std::strcmp(list, word) == 0) return i;
  return -1;
}

int word_index(const char *list, std::span<const char> word) {
  for (int i = 0; *list != '\0'; ++i, list += std::strlen(list) + 1)
    if (std::strlen(list) == word.size() && std::memcmp(list, word.data(), word.size()) == 0)
      return i;
  return -1;
}

const char *word_at(const char *list, int index) {
  for (; index > 0; --index) list += std::strlen(list) + 1;
  return list;
}

}  // namespace paneld
