/*
 * Copies the words, stripped of quotes and escapes, one after another into the store and keeps a
 * pointer to each, so the next split into the same Words overwrites them.
 */
#include "service/lcdproc_words.h"

namespace paneld {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

char escaped(char c) {
  switch (c) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'r': return '\r';
    default: return c;
  }
}

char closer_of(char c) { return c == '{' ? '}' : c == '"' ? '"' : '\0'; }

}  // namespace

void split_words(std::span<const char> line, Words &w) {
  w.count = 0;
  size_t out = 0;
  size_t at = 0;
  const size_t room = sizeof w.store - 1;
  while (at < line.size() && w.count < kWordsMax) {
    while (at < line.size() && blank(line[at])) ++at;
    if (at == line.size()) break;
    w.word[w.count++] = w.store + out;
    char closer = '\0';  // the quote being read, if any
    for (; at < line.size() && (closer != '\0' || !blank(line[at])); ++at) {
      const char c = line[at];
      // A quote may open in mid-word: a"b c"d is the one word ab cd, and "" alone is an empty word
      // that counts.
      if (closer == '\0' && closer_of(c) != '\0') {
        closer = closer_of(c);
        continue;
      }
      if (closer != '\0' && c == closer) {
        closer = '\0';
        continue;
      }
      char put = c;
      if (closer != '\0' && c == '\\' && at + 1 < line.size()) put = escaped(line[++at]);
      if (out < room) w.store[out++] = put;
    }
    // With the store full, out stays at room: later words start on this NUL and read as empty.
    w.store[out < room ? out++ : room] = '\0';
  }
}

}  // namespace paneld
