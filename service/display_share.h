// Sharing one display among clients: each holds at most one text with a
// priority; the highest shows, the latest among equals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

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

}  // namespace paneld
