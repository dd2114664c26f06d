// Byte strings and their hexadecimal spelling, as the log and the decoder show them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

using Bytes = std::vector<uint8_t>;

// "AA 20 11 80 B1"; "-" for no bytes.
std::string to_hex(const Bytes &bytes);
std::string to_hex(const uint8_t *data, size_t size);
// Reads "AA 20 11", "aa2011", "0xAA,0x20" ...; nullopt when a word is not hex.
std::optional<Bytes> parse_hex(std::string_view text);
// A number in decimal or with a 0x prefix.
std::optional<long> parse_number(std::string_view text);
std::string printf_string(const char *format, ...) __attribute__((format(printf, 1, 2)));

uint8_t sum_of(const uint8_t *data, size_t size);
uint8_t xor_of(const uint8_t *data, size_t size);

}  // namespace sim
