// An LCDproc request line split into words: blanks separate them, "..." and
// {...} quote them, and inside quotes \n \t \r are escapes and \c is c.
#pragma once

#include <cstddef>
#include <span>

#include "service/request.h"

namespace paneld {

// More than any command takes (scroller: 9 words); the rest are ignored.
inline constexpr int kWordsMax = 24;

struct Words {
  char store[kLineMax + 1];  // the words, each ended by a NUL
  const char *word[kWordsMax];
  int count = 0;
};

// Never reads outside `line`; a quote left open ends with the line.
void split_words(std::span<const char> line, Words &words);

}  // namespace paneld
