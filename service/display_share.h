// Sharing one display among clients: each holds at most one text with a
// priority, and a text may be kept after its client left; the highest shows,
// the latest among equals. Only what shows is ever written to the panel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "service/clients.h"
#include "service/request.h"

namespace paneld {

struct Claim {
  bool held = false;
  int priority = 0;
  uint32_t order = 0;  // larger: asked later
  char text[kTextMax + 1] = {};
};

// Index of the claim that shows, or -1 when none is held.
int showing_claim(std::span<const Claim> claims);

// Texts kept after their client left: one per priority, at most this many.
inline constexpr int kKeptTexts = 8;

// The client's own text, or a kept one when `keep`; false when no place is left.
bool hold_text(int slot, int priority, bool keep, const char *text);
// A claim that keeps the order it was given (an LCDproc screen's): redrawn,
// it does not become the latest.
void hold_ordered_text(int slot, int priority, uint32_t order, const char *text);
uint32_t next_claim_order();
// The slot of the client whose own text shows; -1 for none or a kept text.
int showing_client();
// The client's own text, or with a priority the kept text of that priority.
void clear_text(int slot, int priority);
// The text that shows now ("" when none).
const char *wanted_text();

}  // namespace paneld
