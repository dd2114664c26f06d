// The panel of kinds 1 and 2: synchronised frames, an eleven-position
// display with its own character codes, and a network icon.
#include <array>
#include <cstdio>
#include <cstring>

#include "front_panel.h"
#include "panel/panel.h"

namespace {

constexpr size_t kPositions = 11;

// A character goes as its byte minus 0x10: a space is 0x10.
constexpr uint8_t kCodeOffset = 0x10;

// The underscore has no glyph of its own on these displays and shows blank.
uint8_t character_code(uint8_t c) {
  if (c == '_') c = ' ';
  return static_cast<uint8_t>(c - kCodeOffset);
}

// Centred, an odd surplus leaving the extra blank on the right.
void show_text(const char *text) {
  std::array<uint8_t, kPositions> codes;
  codes.fill(' ');
  const size_t length = strnlen(text, kPositions);
  std::memcpy(codes.data() + (kPositions - length) / 2, text, length);
  for (uint8_t &c : codes) c = character_code(c);
  send_sync_reported(site::kText12, proto::kGroupText12, codes);
}

void show_channel(uint32_t channel) {
  char text[kPositions + 1];
  std::snprintf(text, sizeof text, "P%3u", static_cast<unsigned>(channel));
  show_text(text);
}

// These panels have no network state but off and on.
void show_network(int state) {
  if (state != 0 && state != 1) return;
  const uint8_t payload[] = {proto::kIconNetwork, low_byte(state)};
  send_varnok_cmd(proto::kGroupIcons, payload);
}

}  // namespace

const PanelOps sync12_panel = {
    .show_text = show_text,
    .show_channel = show_channel,
    .network_icon = show_network,
};
