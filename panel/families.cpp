// Each family's table of panel operations.
#include "link/board.h"
#include "panel/panel.h"

namespace {

// The infrared kinds and the kinds outside the table have no panel of
// their own to drive.
constexpr PanelOps kNoPanel{};

}  // namespace

const PanelOps &panel_ops() {
  switch (family()) {
    case Family::plain34: return plain34_panel;
    case Family::plain7: return plain7_panel;
    case Family::sync12: return sync12_panel;
    case Family::sync8: return sync8_panel;
    case Family::infrared:
    case Family::none: break;
  }
  return kNoPanel;
}

void call_panel(void (*PanelOps::*entry)(int), int value) {
  if (const auto op = panel_ops().*entry) op(value);
}
