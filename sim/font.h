// Drawing the display large: a 5x7 dot matrix for the fluorescent panels and
// seven segments for kind 8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"

namespace sim {

// The character a kind-8 segment pattern shows (' ' for dark, '?' unknown).
// Several characters share a pattern; digits win, then capitals.
char segment_char(uint8_t pattern);
// The pattern the box's font gives a character (0xFF: dark).
uint8_t segment_pattern(char c);

// Rows of the text drawn in 5x7 dots, one blank column between characters.
std::vector<std::string> draw_dot_matrix(const std::string &text, bool all_lit);
// Rows of seven-segment digits drawn from their patterns (bit clear: lit).
std::vector<std::string> draw_segments(const Bytes &patterns, bool all_lit);

}  // namespace sim
