// The size of each board kind's display in characters, as the panel's
// families write it: what an LCDproc client is told and lays its screens on.
#pragma once

namespace paneld {

struct DisplaySize {
  int width = 0;   // characters a line; 0: the kind has no display
  int height = 0;  // lines
};

DisplaySize display_size(int kind);

}  // namespace paneld
