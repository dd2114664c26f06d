// The text frame of the plain VFD, shared by its family and by set_udisplay,
// which every family hands to the plain frame writer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "link/protocol.h"
#include "link/sites.h"

inline constexpr size_t kTextPositions = proto::kTextPositions7;
using TextPositions = std::array<uint8_t, kTextPositions>;

TextPositions blank_positions();
// The long-text frame is built in 128 bytes: a longer text goes out cut.
void send_long_text(Site site, const char *text, size_t length);
