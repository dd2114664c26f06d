// Icons: the network and action icons and the motion icon with its map,
// selection and speed.
#include <cstdint>

#include "panel/panel.h"

namespace {

// vfd_epg_time of 0 starts the motion icon afresh from map 1, icon 1.
constexpr int kEpgIconMap = 1;
constexpr int kEpgMotionIcon = 1;

}  // namespace

void network_icon(int state) {
  if (const auto op = panel_ops().network_icon) {
    op(state);
    return;
  }
  report(site::kNetworkRefused, "This stb is not support\n");
}

// A family without an action icon of its own gets the group-6 frame; the
// synchronised frame writer refuses the families that do not speak it.
void action_icon(int type) {
  if (const auto op = panel_ops().action_icon) {
    op(type);
    return;
  }
  const uint8_t payload[] = {proto::kIconAction, low_byte(type)};
  send_varnok_cmd(proto::kGroupIcons, payload);
}

void vfd_motion_icon(int value) { call_panel(&PanelOps::motion_icon, value); }

void vfd_motion_icon_enable(int enable) { call_panel(&PanelOps::motion_enable, enable); }

void vfd_set_icon_map(int map) { call_panel(&PanelOps::icon_map, map); }

void vfd_set_motion_icon(int icon) { call_panel(&PanelOps::motion_select, icon); }

void vfd_set_icon_speed(int speed) { call_panel(&PanelOps::icon_speed, speed); }

// Built from the operations above, so it sends nothing where they send nothing.
void vfd_epg_time(int value) {
  if (value == 0) {
    vfd_motion_icon_enable(0);
    vfd_set_icon_map(kEpgIconMap);
    vfd_set_motion_icon(kEpgMotionIcon);
  }
  vfd_motion_icon(value);
}
