// Names for the cases of a table. CTest lists each case by its name, and
// its history and --rerun-failed go by it: a name says what the case is and
// stays the same from build to build.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

// The text as a word of a case's name: letters and digits kept, each run of
// other characters one '_' ("10 04 FA 0E" is 10_04_FA_0E), "none" for none.
inline std::string name_word(std::string_view text) {
  std::string out;
  bool gap = false;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
      gap = !out.empty();
      continue;
    }
    if (gap) out += '_';
    gap = false;
    out += c;
  }
  return out.empty() ? "none" : out;
}
