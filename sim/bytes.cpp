/*
 * Converts bytes to and from their written form and computes the two checksums. The parsers return
 * nullopt for text they cannot read, so an empty result from parse_hex means that the text held
 * only separators or nothing.
 */
#include "bytes.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace sim {

std::string to_hex(const uint8_t *data, size_t size) {
  if (size == 0) return "-";
  std::string out;
  out.reserve(size * 3);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (size_t i = 0; i < size; ++i) {
    if (i) out += ' ';
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 0x0F];
  }
  return out;
}

std::string to_hex(const Bytes &bytes) { return to_hex(bytes.data(), bytes.size()); }

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_separator(char c) {
  // The cast matters: isspace is undefined for a negative char.
  return std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == ':';
}

}  // namespace

std::optional<Bytes> parse_hex(std::string_view text) {
  Bytes out;
  size_t i = 0;
  while (i < text.size()) {
    if (is_separator(text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && !is_separator(text[end])) ++end;
    std::string_view word = text.substr(i, end - i);
    // Only a prefix with something after it is dropped; a bare "0x" stays whole and fails as a
    // pair of digits.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
      word.remove_prefix(2);
    // A long word is a run of bytes ("aa2011"), two digits each.
    if (word.size() % 2 != 0 && word.size() != 1) return std::nullopt;
    // A single digit is a byte of its own, so "A" gives 0x0A, while "abc" was refused above for
    // its odd length.
    if (word.size() == 1) {
      int v = hex_value(word[0]);
      if (v < 0) return std::nullopt;
      out.push_back(static_cast<uint8_t>(v));
    }
    for (size_t k = 0; word.size() > 1 && k < word.size(); k += 2) {
      int hi = hex_value(word[k]);
      int lo = hex_value(word[k + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    i = end;
  }
  return out;
}

std::optional<long> parse_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string s(text);
  char *end = nullptr;
  // The base is chosen here because strtol's own detection would read "010" as octal 8 instead of
  // 10.
  int base = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') ? 16 : 10;
  long v = std::strtol(s.c_str(), &end, base);
  if (end == nullptr || *end != '\0') return std::nullopt;
  return v;
}

std::string printf_string(const char *format, ...) {
  char buf[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  if (n < 0) return {};
  // vsnprintf returns the length the full text needs, which can exceed the buffer; such text is
  // cut to 511 characters.
  return std::string(buf,
                     static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
}

uint8_t sum_of(const uint8_t *data, size_t size) {
  unsigned s = 0;
  for (size_t i = 0; i < size; ++i) s += data[i];
  // Keeps the sum modulo 256: F0 and 20 add up to 0x110 and give 0x10.
  return static_cast<uint8_t>(s);
}

// Starting from 0, the bytes 20 11 80 give 0xB1; no bytes give 0.
uint8_t xor_of(const uint8_t *data, size_t size) {
  uint8_t x = 0;
  for (size_t i = 0; i < size; ++i) x ^= data[i];
  return x;
}

}  // namespace sim
