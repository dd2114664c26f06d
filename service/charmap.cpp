// Accents are dropped, typographic marks become their plain forms, control
// characters become blanks, everything else becomes kUnknownMark.
#include "service/charmap.h"

#include <cstdint>

namespace paneld {

namespace {

// Latin-1's upper half, U+00A0 to U+00FF, sixteen a row.
constexpr char kLatin1Upper[] =
    " !cL?Y|S\"Ca<--R-"  // A0: nbsp ¡ ¢ £ ¤ ¥ ¦ § ¨ © ª « ¬ shy ® ¯
    "o+23'uP.,1o>???"    // B0: ° ± ² ³ ´ µ ¶ · ¸ ¹ º » ¼ ½ ¾
    "?"                  // BF: ¿
    "AAAAAAACEEEEIIII"   // C0: À Á Â Ã Ä Å Æ Ç È É Ê Ë Ì Í Î Ï
    "DNOOOOOxOUUUUYPs"   // D0: Ð Ñ Ò Ó Ô Õ Ö × Ø Ù Ú Û Ü Ý Þ ß
    "aaaaaaaceeeeiiii"   // E0: à á â ã ä å æ ç è é ê ë ì í î ï
    "dnooooo/ouuuuypy";  // F0: ð ñ ò ó ô õ ö ÷ ø ù ú û ü ý þ ÿ
static_assert(sizeof kLatin1Upper - 1 == 0x60);

struct Plain {
  uint16_t code;
  char shown;
};

// Beyond Latin-1, the marks media titles use most.
constexpr Plain kBeyondLatin1[] = {
    {0x2010, '-'},  {0x2013, '-'},  {0x2014, '-'},  // hyphen, en and em dash
    {0x2018, '\''}, {0x2019, '\''},                 // single quotes
    {0x201C, '"'},  {0x201D, '"'},                  // double quotes
    {0x2026, '.'},                                  // ellipsis
    {0x20AC, 'E'},                                  // euro sign
    {0x0152, 'O'},  {0x0153, 'o'},  {0x0160, 'S'}, {0x0161, 's'}, {0x017D, 'Z'}, {0x017E, 'z'},
};

constexpr uint32_t kAsciiFirst = 0x20, kAsciiLast = 0x7E, kLatin1First = 0xA0, kLatin1Last = 0xFF;

char plain_of(uint32_t code) {
  if (code >= kAsciiFirst && code <= kAsciiLast) return static_cast<char>(code);
  if (code < kAsciiFirst) return ' ';
  if (code >= kLatin1First && code <= kLatin1Last) return kLatin1Upper[code - kLatin1First];
  for (const Plain &p : kBeyondLatin1)
    if (p.code == code) return p.shown;
  return kUnknownMark;
}

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of a well-formed UTF-8 sequence at `at` (2 to 4), else 0.
size_t utf8_length(std::span<const unsigned char> s, size_t at, uint32_t &decoded) {
  const unsigned char lead = s[at];
  size_t len = 0;
  uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF)
    len = 2, code = lead & 0x1Fu;
  else if (lead >= 0xE0 && lead <= 0xEF)
    len = 3, code = lead & 0x0Fu;
  else if (lead >= 0xF0 && lead <= 0xF4)
    len = 4, code = lead & 0x07u;
  else
    return 0;
  if (at + len > s.size()) return 0;
  for (size_t i = 1; i < len; ++i) {
    if (!continuation(s[at + i])) return 0;
    code = (code << 6) | (s[at + i] & 0x3Fu);
  }
  // Overlong forms and surrogates are not UTF-8: their bytes count as Latin-1.
  if ((len == 3 && code < 0x800) || (len == 4 && code < 0x10000) ||
      (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  decoded = code;
  return len;
}

}  // namespace

size_t to_panel_text(std::span<const char> in, std::span<char> out) {
  if (out.empty()) return 0;
  const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char *>(in.data()),
                                             in.size());
  size_t n = 0;
  for (size_t at = 0; at < bytes.size() && n + 1 < out.size();) {
    uint32_t code = bytes[at];
    const size_t len = code >= 0x80 ? utf8_length(bytes, at, code) : 0;
    at += len > 0 ? len : 1;
    out[n++] = plain_of(code);
  }
  out[n] = '\0';
  return n;
}

}  // namespace paneld
