#include "service/board_display.h"

namespace paneld {

namespace {

struct KindDisplay {
  int kind;
  DisplaySize size;
};

// One line on every kind; the positions are those the text frames carry
// (kind 7 shows the first eleven of its long text at once).
constexpr KindDisplay kDisplays[] = {
    {1, {11, 1}},  // coded VFD text, centred
    {2, {11, 1}},  // coded VFD text, centred
    {3, {4, 1}},   // four VFD positions
    {4, {4, 1}},   // four VFD positions
    {5, {0, 0}},   // infrared driver only: no display
    {6, {0, 0}},   // infrared driver only: no display
    {7, {11, 1}},  // VFD text frame
    {8, {5, 1}},   // five seven-segment digits
};

}  // namespace

DisplaySize display_size(int kind) {
  for (const KindDisplay &d : kDisplays)
    if (d.kind == kind) return d.size;
  return {};
}

}  // namespace paneld
