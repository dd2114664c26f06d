/*
 * Keeps the table of claims on the display and picks the one that shows. Holding and clearing only
 * edit the table; the winner is searched afresh at each question, so clearing the top text brings
 * back the next best by itself. Nothing here writes to the panel.
 */
#include "service/display_share.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace paneld {

namespace {

// A client's own text at its slot; kept texts after them.
std::array<Claim, kMaxClients + kKeptTexts> claims;
uint32_t next_order = 1;

// The kept text of that priority, else a free place for one; -1 when full.
int kept_slot(int priority) {
  int free_slot = -1;
  for (int i = kMaxClients; i < kMaxClients + kKeptTexts; ++i) {
    const Claim &c = claims[static_cast<size_t>(i)];
    if (c.held && c.priority == priority) return i;
    if (!c.held && free_slot < 0) free_slot = i;
  }
  return free_slot;
}

}  // namespace

// With priorities 1, 3, 3 and orders 7, 4, 9 the third wins: priority decides first, then the
// larger order.
int showing_claim(std::span<const Claim> all) {
  int best = -1;
  for (size_t i = 0; i < all.size(); ++i) {
    const Claim &c = all[i];
    if (!c.held) continue;
    if (best >= 0) {
      const Claim &b = all[static_cast<size_t>(best)];
      if (c.priority < b.priority) continue;
      if (c.priority == b.priority && c.order < b.order) continue;
    }
    best = static_cast<int>(i);
  }
  return best;
}

bool hold_text(int slot, int priority, bool keep, const char *text) {
  // A kept text moves to the place of its priority, replacing the one there; the client's own
  // claim stays as it was.
  if (keep) slot = kept_slot(priority);
  if (slot < 0) return false;
  Claim &claim = claims[static_cast<size_t>(slot)];
  claim.held = true;
  claim.priority = priority;
  claim.order = next_order++;
  // Copies the whole array, so `text` must point to at least kTextMax + 1 readable bytes, however
  // short the string.
  std::memcpy(claim.text, text, sizeof claim.text);
  return true;
}

void hold_ordered_text(int slot, int priority, uint32_t order, const char *text) {
  Claim &claim = claims[static_cast<size_t>(slot)];
  claim.held = true;
  claim.priority = priority;
  claim.order = order;
  std::snprintf(claim.text, sizeof claim.text, "%s", text);
}

uint32_t next_claim_order() { return next_order++; }

int showing_client() {
  const int best = showing_claim(claims);
  return best < kMaxClients ? best : -1;
}

void clear_text(int slot, int priority) {
  // A negative priority means the client's own text; kept texts are then left alone.
  if (priority < 0) {
    claims[static_cast<size_t>(slot)].held = false;
    return;
  }
  for (size_t i = kMaxClients; i < claims.size(); ++i)
    if (claims[i].held && claims[i].priority == priority) claims[i].held = false;
}

const char *wanted_text() {
  const int best = showing_claim(claims);
  return best >= 0 ? claims[static_cast<size_t>(best)].text : "";
}

}  // namespace paneld
