// Where each report comes from: "F_<operation>:<number> <message>".
//
// The numbers are kept exactly as the earlier builds of the box software
// printed them: the lab's logs and scripts match these lines against the
// logs of those builds, so a number is never changed or reused, and a new
// report site gets a number of its own. Some sites share an operation name
// with a different number where the same request goes out as a plain or as
// a synchronised frame: the lab tells the two paths apart by it.
#pragma once

struct Site {
  const char *op;
  int number;
};

namespace site {

// Board selection, device channel, frame writers.
inline constexpr Site kUnknownFrontModel{"init_front", 1254};
inline constexpr Site kOpenFailed{"frontdev_open", 524};
inline constexpr Site kNotTerminal{"frontdev_open", 525};
inline constexpr Site kPlainRefused{"frontdev_write", 690};
inline constexpr Site kPlainInterrupted{"frontdev_write", 671};
inline constexpr Site kSyncRefused{"send_varnok_cmd", 706};
inline constexpr Site kMarker{"touch_marker", 760};

// Start-up sequences.
inline constexpr Site kStartInit7{"init_front", 1300};
inline constexpr Site kStartWake7{"init_front", 1309};
inline constexpr Site kStartInit8{"init_front", 1337};
inline constexpr Site kStartWake8{"init_front", 1344};

// Replies and board identification.
inline constexpr Site kReadInterrupted{"frontdev_read", 778};
inline constexpr Site kAckInterrupted{"frontdev_ack", 828};
inline constexpr Site kVersionPlain{"front_version_check", 3334};
inline constexpr Site kVersionSync{"front_version_check", 3351};
inline constexpr Site kDevicesPlain{"front_device_check", 3369};
inline constexpr Site kDevicesSync{"front_device_check", 3387};
inline constexpr Site kBoardStatusPlain{"get_board_status_zb50", 943};
inline constexpr Site kBoardStatusSync{"get_board_status_zb40", 959};

// Keys.
inline constexpr Site kKeyMapModel{"init_keys", 503};
inline constexpr Site kKeyMapKind{"init_keys", 499};
inline constexpr Site kNoParser{"process_kbdbuf", 2702};
inline constexpr Site kPollFailed{"MainGetKey", 2796};
inline constexpr Site kPollNoData{"MainGetKey", 2799};
inline constexpr Site kRowsReboot{"process_kbdbuf_zb70", 2020};
inline constexpr Site kRowsUnknownHead{"process_kbdbuf_zb70", 2038};
inline constexpr Site kRowsChecksum{"process_kbdbuf_zb70", 2061};
inline constexpr Site kStatusChecksum{"process_kbdbuf_zb40", 2576};
// The plain dialects and the kind-8 unknown head print the bare line.
inline constexpr Site kBareLine{nullptr, 0};

// Text.
inline constexpr Site kTextNull{"set_display", 1020};
inline constexpr Site kText34{"set_display", 1028};
inline constexpr Site kText7{"set_display", 1050};
inline constexpr Site kLongText7{"set_display", 1063};
inline constexpr Site kText8{"set_display", 1126};
inline constexpr Site kText12{"set_display", 1163};
inline constexpr Site kUtextNull{"set_udisplay", 987};
inline constexpr Site kUtextLength{"set_udisplay", 988};
inline constexpr Site kUtext{"set_udisplay", 995};
inline constexpr Site kLongUtext{"set_udisplay", 1008};
inline constexpr Site kChannelRefused{"set_channel_number_at_front", 1808};

// Indicators and LEDs.
inline constexpr Site kRedLedOn{"set_red_led_on", 1727};
inline constexpr Site kRedLedOff{"set_red_led_off", 1751};
inline constexpr Site kLedOnOff{"led_onoff", 3277};
inline constexpr Site kLedPlain{"front_led_control", 3410};
inline constexpr Site kLedSync{"front_led_control", 3438};
inline constexpr Site kMutePlain{"mute_control", 3082};
inline constexpr Site kMuteSync{"mute_control", 3099};
inline constexpr Site kFrontMute{"front_mute_control", 3461};

// Icons.
inline constexpr Site kNetworkIcon{"network_icon", 2962};
inline constexpr Site kNetworkRefused{"network_icon", 2970};
inline constexpr Site kActionIcon{"action_icon", 3015};
inline constexpr Site kMotionIcon{"vfd_motion_icon", 3576};
inline constexpr Site kMotionEnable{"vfd_motion_icon_enable", 3481};
inline constexpr Site kIconMap{"vfd_set_icon_map", 3501};
inline constexpr Site kMotionSelect{"vfd_set_motion_icon", 3520};
inline constexpr Site kIconSpeed{"vfd_set_icon_speed", 3317};

// Display controls.
inline constexpr Site kAllSegmentsPlain{"vfd_all_display", 3197};
inline constexpr Site kAllSegmentsSync{"vfd_all_display", 3214};
inline constexpr Site kSegmentAll{"SSegment_all_display", 3253};
inline constexpr Site kDisplayOnOff{"vfd_onoff", 3233};
inline constexpr Site kBrightness{"vfd_brightness_control", 3539};
inline constexpr Site kClockPlain{"display_clock", 3048};
inline constexpr Site kClockSync{"display_clock", 3065};
inline constexpr Site kCgRamNull{"vfd_cg_ram_save", 3296};
inline constexpr Site kCgRam{"vfd_cg_ram_save", 3300};
inline constexpr Site kFan{"fan_control", 3557};
inline constexpr Site kVersionLine{"VYFront_version", 3788};

// Power, sleep and standby.
inline constexpr Site kSleepPlain{"set_sleep_mode", 1586};
inline constexpr Site kSleepSync{"set_sleep_mode", 1605};
inline constexpr Site kLeaveSleep{"set_sleep_mode", 1618};
inline constexpr Site kEnterSleep{"set_sleep_mode", 1629};
inline constexpr Site kPowerCutSync{"set_power_off", 1653};
inline constexpr Site kPowerOffPlain{"power_off", 3158};
inline constexpr Site kPowerOffSync{"power_off", 3178};
inline constexpr Site kStatusPlain{"get_power_status", 3118};
inline constexpr Site kStatusSync{"get_power_status", 3136};
inline constexpr Site kUpdatePlain{"set_updating_mode", 1830};
inline constexpr Site kUpdateSync{"set_updating_mode", 1847};
inline constexpr Site kPowerSave{"go_power_save_mode", 1554};

// Clock and MAC EEPROM.
inline constexpr Site kClockSet{"set_date_time", 1524};
inline constexpr Site kEepromWrite{"set_eepromWR_TTYS1", 1423};
inline constexpr Site kEepromRequest{"set_eepromRD_TTYS1", 1450};
inline constexpr Site kEepromReadFailed{"set_eepromRD_TTYS1", 1463};
inline constexpr Site kEepromNoData{"set_eepromRD_TTYS1", 1466};

}  // namespace site
