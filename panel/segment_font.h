// The seven-segment font of the synchronised kind-8 display.
#pragma once

#include <array>
#include <cstdint>

// The kind-8 seven-segment display. One bit per segment, lit where the bit
// is 0, so 0xFF leaves a position dark:
//
//        a            bit 0  a  top bar
//      -----          bit 1  b  upper right
//     |     |         bit 2  c  lower right
//   f |     | b       bit 3  d  bottom bar
//     |  g  |         bit 4  e  lower left
//      -----          bit 5  f  upper left
//     |     |         bit 6  g  middle bar
//   e |     | c       bit 7  p  point (no pattern lights it)
//     |     |
//      -----  o p
//        d
//
// Indexed by the character minus '0', from '0' to 'z'. The patterns are the
// controller's own: some of them (the "1" on the left-hand segments, "M"
// equal to "N") only read right on the panel itself.
inline constexpr char kFontFirst = '0';
inline constexpr char kFontLast = 'z';
inline constexpr uint8_t kSegmentsDark = 0xFF;

// clang-format off
inline constexpr std::array<uint8_t, kFontLast - kFontFirst + 1> segment_font = {
    // 0     1     2     3     4     5     6     7     8     9
    0xC0, 0xCF, 0xA4, 0xB0, 0x99, 0x92, 0x82, 0xD8, 0x80, 0x98,
    // :     ;     <     =     >     ?     @
    0xFF, 0xFF, 0xBF, 0xB7, 0xFF, 0xFF, 0xFF,
    // A     B     C     D     E     F     G     H     I     J     K     L     M
    0x88, 0x83, 0xC6, 0xA1, 0x86, 0x8E, 0x82, 0x89, 0xF9, 0xE1, 0x8F, 0xC7, 0xC8,
    // N     O     P     Q     R     S     T     U     V     W     X     Y     Z
    0xC8, 0xC0, 0x8C, 0x98, 0x88, 0x92, 0xCE, 0xC1, 0xC1, 0xC1, 0x89, 0x99, 0xA4,
    // [     \     ]     ^     _     `
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    // a     b     c     d     e     f     g     h     i     j     k     l     m
    0x88, 0x83, 0xA7, 0xA1, 0x86, 0x8E, 0x90, 0x8B, 0xF9, 0xE1, 0x8F, 0xC7, 0xAB,
    // n     o     p     q     r     s     t     u     v     w     x     y     z
    0xAB, 0xA3, 0x8C, 0x98, 0xAF, 0x92, 0x87, 0xE3, 0xE3, 0xE3, 0x89, 0x99, 0xA4,
};
// clang-format on
static_assert(segment_font.size() == 75);

// The minus sign lies below the font; it borrows the entry of '<', the
// middle bar alone.
inline constexpr int kMinusGlyph = '<' - kFontFirst;

constexpr uint8_t segment_pattern(unsigned char c) {
  if (c == '-') return segment_font[kMinusGlyph];
  if (c < kFontFirst || c > kFontLast) return kSegmentsDark;
  return segment_font[c - kFontFirst];
}

static_assert(segment_pattern('-') == 0xBF);
static_assert(segment_pattern(' ') == kSegmentsDark);
