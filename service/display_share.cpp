#include "service/display_share.h"

namespace paneld {

int showing_claim(std::span<const Claim> claims) {
  int best = -1;
  for (size_t i = 0; i < claims.size(); ++i) {
    const Claim &c = claims[i];
    if (!c.held) continue;
    if (best >= 0) {
      const Claim &b = claims[static_cast<size_t>(best)];
      if (c.priority < b.priority) continue;
      if (c.priority == b.priority && c.order < b.order) continue;
    }
    best = static_cast<int>(i);
  }
  return best;
}

}  // namespace paneld
