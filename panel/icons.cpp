// Icons: the network and action icons and the motion icon with its map,
// selection and speed.
#include <cstdint>

#include "link/link.h"
#include "link/protocol.h"
#include "link/report.h"
#include "panel/panel.h"

namespace {

// Kind 7 reads the network state from the high half of the value byte.
constexpr unsigned kNetworkStateShift = 4;

// Kind 7 action types: those below 5 select a motion icon; 6 and 7 switch the
// motion icon on and off.
constexpr int kActionFirstSwitch = 5;
constexpr int kActionMotionOn = 6;

// vfd_epg_time of 0 starts the motion icon afresh from map 1, icon 1.
constexpr int kEpgIconMap = 1;
constexpr int kEpgMotionIcon = 1;

void network_icon12(int state) {
  switch (state) {
    case 0: case 1: {
      const uint8_t payload[] = {proto::kIconNetwork, low_byte(state)};
      send_varnok_cmd(proto::kGroupIcons, payload);
      return;
    }
    default:
      return;  // these panels have no other network state
  }
}

// Type 5 and the types above 7 name no icon; they switch the motion icon off,
// as 7 does, rather than leave a stale one running.
void action_icon7(int type) {
  if (type < kActionFirstSwitch) {
    send_display_control("action_icon", 3015, proto::kDispMotionIcon, type);
    return;
  }
  send_display_control("action_icon", 3015, proto::kDispMotionEnable,
                       type == kActionMotionOn ? 1 : 0);
}

}  // namespace

void network_icon(int state) {
  switch (finfo.stb) {
    case 7:
      send_display_control(__func__, 2962, proto::kDispNetworkIcon,
                           static_cast<int>(static_cast<unsigned>(state) << kNetworkStateShift));
      return;
    case 1: case 2:
      network_icon12(state);
      return;
    default:
      report_to(stderr, __func__, 2970, "This stb is not support\n");
      return;
  }
}

// Every kind but 7 gets the group-6 frame; the synchronised frame writer
// refuses the kinds that do not speak it.
void action_icon(int type) {
  switch (finfo.stb) {
    case 7:
      action_icon7(type);
      return;
    default: {
      const uint8_t payload[] = {proto::kIconAction, low_byte(type)};
      send_varnok_cmd(proto::kGroupIcons, payload);
      return;
    }
  }
}

void vfd_motion_icon(int value) {
  switch (finfo.stb) {
    case 7:
      send_display_control(__func__, 3576, proto::kDispMotionIcon, value);
      return;
    default:
      return;
  }
}

void vfd_motion_icon_enable(int enable) {
  switch (finfo.stb) {
    case 7:
      send_display_control(__func__, 3481, proto::kDispMotionEnable, enable);
      return;
    default:
      return;
  }
}

void vfd_set_icon_map(int map) {
  switch (finfo.stb) {
    case 7:
      send_display_control(__func__, 3501, proto::kDispIconMap, map);
      return;
    default:
      return;
  }
}

void vfd_set_motion_icon(int icon) {
  switch (finfo.stb) {
    case 7:
      send_display_control(__func__, 3520, proto::kDispMotionSelect, icon);
      return;
    default:
      return;
  }
}

void vfd_set_icon_speed(int speed) {
  switch (finfo.stb) {
    case 7:
      send_plain_code_reported(__func__, 3317, proto::kCmdIconSpeed, low_byte(speed));
      return;
    default:
      return;
  }
}

// Built from the operations above, so it sends nothing where they send nothing.
void vfd_epg_time(int value) {
  if (value == 0) {
    vfd_motion_icon_enable(0);
    vfd_set_icon_map(kEpgIconMap);
    vfd_set_motion_icon(kEpgMotionIcon);
  }
  vfd_motion_icon(value);
}
