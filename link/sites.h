// Where each report comes from: "F_<operation>:<number> <message>".
//
// The numbers are kept exactly as the earlier builds of the box software
// printed them: the lab's logs and scripts match these lines against the
// logs of those builds, so a number is never changed or reused, and a new
// report site gets a number of its own. Some sites share an operation name
// with a different number where the same request goes out as a plain or as
// a synchronised frame: the lab tells the two paths apart by it.
#pragma once

#include <cstddef>
#include <cstdint>

// The operations that report, in the order of their names in kOpNames.
enum class Op : uint8_t {
  none,  // the bare line, without "F_<operation>:<number> "
  init_front,
  frontdev_open,
  frontdev_write,
  send_varnok_cmd,
  touch_marker,
  frontdev_read,
  frontdev_ack,
  front_version_check,
  front_device_check,
  get_board_status_zb50,
  get_board_status_zb40,
  init_keys,
  process_kbdbuf,
  MainGetKey,
  process_kbdbuf_zb70,
  process_kbdbuf_zb40,
  set_display,
  set_udisplay,
  set_channel_number_at_front,
  set_red_led_on,
  set_red_led_off,
  led_onoff,
  front_led_control,
  mute_control,
  front_mute_control,
  network_icon,
  action_icon,
  vfd_motion_icon,
  vfd_motion_icon_enable,
  vfd_set_icon_map,
  vfd_set_motion_icon,
  vfd_set_icon_speed,
  vfd_all_display,
  SSegment_all_display,
  vfd_onoff,
  vfd_brightness_control,
  display_clock,
  vfd_cg_ram_save,
  fan_control,
  VYFront_version,
  set_sleep_mode,
  set_power_off,
  power_off,
  get_power_status,
  set_updating_mode,
  go_power_save_mode,
  set_date_time,
  set_eepromWR_TTYS1,
  set_eepromRD_TTYS1,
  count,
};

// The names as one string, each behind the NUL of the one before: a table
// of pointers would cost the shared library a relocation per name.
inline constexpr char kOpNames[] =
    "\0"
    "init_front\0"
    "frontdev_open\0"
    "frontdev_write\0"
    "send_varnok_cmd\0"
    "touch_marker\0"
    "frontdev_read\0"
    "frontdev_ack\0"
    "front_version_check\0"
    "front_device_check\0"
    "get_board_status_zb50\0"
    "get_board_status_zb40\0"
    "init_keys\0"
    "process_kbdbuf\0"
    "MainGetKey\0"
    "process_kbdbuf_zb70\0"
    "process_kbdbuf_zb40\0"
    "set_display\0"
    "set_udisplay\0"
    "set_channel_number_at_front\0"
    "set_red_led_on\0"
    "set_red_led_off\0"
    "led_onoff\0"
    "front_led_control\0"
    "mute_control\0"
    "front_mute_control\0"
    "network_icon\0"
    "action_icon\0"
    "vfd_motion_icon\0"
    "vfd_motion_icon_enable\0"
    "vfd_set_icon_map\0"
    "vfd_set_motion_icon\0"
    "vfd_set_icon_speed\0"
    "vfd_all_display\0"
    "SSegment_all_display\0"
    "vfd_onoff\0"
    "vfd_brightness_control\0"
    "display_clock\0"
    "vfd_cg_ram_save\0"
    "fan_control\0"
    "VYFront_version\0"
    "set_sleep_mode\0"
    "set_power_off\0"
    "power_off\0"
    "get_power_status\0"
    "set_updating_mode\0"
    "go_power_save_mode\0"
    "set_date_time\0"
    "set_eepromWR_TTYS1\0"
    "set_eepromRD_TTYS1\0";

constexpr size_t op_names_count() {
  size_t count = 0;
  for (char c : kOpNames) count += c == '\0' ? 1 : 0;
  return count - 1;  // the string's own terminator
}
static_assert(op_names_count() == static_cast<size_t>(Op::count));

// A site is one word, operation and number: passing it costs an immediate,
// no data and no relocation.
enum class Site : uint32_t {};
constexpr Site make_site(Op op, uint16_t number) {
  return static_cast<Site>(static_cast<uint32_t>(number) << 8 | static_cast<uint32_t>(op));
}
constexpr Op site_op(Site site) { return static_cast<Op>(static_cast<uint32_t>(site) & 0xFF); }
constexpr int site_number(Site site) { return static_cast<int>(static_cast<uint32_t>(site) >> 8); }

namespace site {

// Board selection, device channel, frame writers.
inline constexpr Site kUnknownFrontModel = make_site(Op::init_front, 1254);
inline constexpr Site kOpenFailed = make_site(Op::frontdev_open, 524);
inline constexpr Site kNotTerminal = make_site(Op::frontdev_open, 525);
inline constexpr Site kPlainRefused = make_site(Op::frontdev_write, 690);
inline constexpr Site kPlainInterrupted = make_site(Op::frontdev_write, 671);
inline constexpr Site kSyncRefused = make_site(Op::send_varnok_cmd, 706);
inline constexpr Site kMarker = make_site(Op::touch_marker, 760);

// Start-up sequences.
inline constexpr Site kStartInit7 = make_site(Op::init_front, 1300);
inline constexpr Site kStartWake7 = make_site(Op::init_front, 1309);
inline constexpr Site kStartInit8 = make_site(Op::init_front, 1337);
inline constexpr Site kStartWake8 = make_site(Op::init_front, 1344);

// Replies and board identification.
inline constexpr Site kReadInterrupted = make_site(Op::frontdev_read, 778);
inline constexpr Site kAckInterrupted = make_site(Op::frontdev_ack, 828);
inline constexpr Site kVersionPlain = make_site(Op::front_version_check, 3334);
inline constexpr Site kVersionSync = make_site(Op::front_version_check, 3351);
inline constexpr Site kDevicesPlain = make_site(Op::front_device_check, 3369);
inline constexpr Site kDevicesSync = make_site(Op::front_device_check, 3387);
inline constexpr Site kBoardStatusPlain = make_site(Op::get_board_status_zb50, 943);
inline constexpr Site kBoardStatusSync = make_site(Op::get_board_status_zb40, 959);

// Keys.
inline constexpr Site kKeyMapModel = make_site(Op::init_keys, 503);
inline constexpr Site kKeyMapKind = make_site(Op::init_keys, 499);
inline constexpr Site kNoParser = make_site(Op::process_kbdbuf, 2702);
inline constexpr Site kPollFailed = make_site(Op::MainGetKey, 2796);
inline constexpr Site kPollNoData = make_site(Op::MainGetKey, 2799);
inline constexpr Site kRowsReboot = make_site(Op::process_kbdbuf_zb70, 2020);
inline constexpr Site kRowsUnknownHead = make_site(Op::process_kbdbuf_zb70, 2038);
inline constexpr Site kRowsChecksum = make_site(Op::process_kbdbuf_zb70, 2061);
inline constexpr Site kStatusChecksum = make_site(Op::process_kbdbuf_zb40, 2576);
// The plain dialects and the kind-8 unknown head print the bare line.
inline constexpr Site kBareLine = make_site(Op::none, 0);

// Text.
inline constexpr Site kTextNull = make_site(Op::set_display, 1020);
inline constexpr Site kText34 = make_site(Op::set_display, 1028);
inline constexpr Site kText7 = make_site(Op::set_display, 1050);
inline constexpr Site kLongText7 = make_site(Op::set_display, 1063);
inline constexpr Site kText8 = make_site(Op::set_display, 1126);
inline constexpr Site kText12 = make_site(Op::set_display, 1163);
inline constexpr Site kUtextNull = make_site(Op::set_udisplay, 987);
inline constexpr Site kUtextLength = make_site(Op::set_udisplay, 988);
inline constexpr Site kUtext = make_site(Op::set_udisplay, 995);
inline constexpr Site kLongUtext = make_site(Op::set_udisplay, 1008);
inline constexpr Site kChannelRefused = make_site(Op::set_channel_number_at_front, 1808);

// Indicators and LEDs.
inline constexpr Site kRedLedOn = make_site(Op::set_red_led_on, 1727);
inline constexpr Site kRedLedOff = make_site(Op::set_red_led_off, 1751);
inline constexpr Site kLedOnOff = make_site(Op::led_onoff, 3277);
inline constexpr Site kLedPlain = make_site(Op::front_led_control, 3410);
inline constexpr Site kLedSync = make_site(Op::front_led_control, 3438);
inline constexpr Site kMutePlain = make_site(Op::mute_control, 3082);
inline constexpr Site kMuteSync = make_site(Op::mute_control, 3099);
inline constexpr Site kFrontMute = make_site(Op::front_mute_control, 3461);

// Icons.
inline constexpr Site kNetworkIcon = make_site(Op::network_icon, 2962);
inline constexpr Site kNetworkRefused = make_site(Op::network_icon, 2970);
inline constexpr Site kActionIcon = make_site(Op::action_icon, 3015);
inline constexpr Site kMotionIcon = make_site(Op::vfd_motion_icon, 3576);
inline constexpr Site kMotionEnable = make_site(Op::vfd_motion_icon_enable, 3481);
inline constexpr Site kIconMap = make_site(Op::vfd_set_icon_map, 3501);
inline constexpr Site kMotionSelect = make_site(Op::vfd_set_motion_icon, 3520);
inline constexpr Site kIconSpeed = make_site(Op::vfd_set_icon_speed, 3317);

// Display controls.
inline constexpr Site kAllSegmentsPlain = make_site(Op::vfd_all_display, 3197);
inline constexpr Site kAllSegmentsSync = make_site(Op::vfd_all_display, 3214);
inline constexpr Site kSegmentAll = make_site(Op::SSegment_all_display, 3253);
inline constexpr Site kDisplayOnOff = make_site(Op::vfd_onoff, 3233);
inline constexpr Site kBrightness = make_site(Op::vfd_brightness_control, 3539);
inline constexpr Site kClockPlain = make_site(Op::display_clock, 3048);
inline constexpr Site kClockSync = make_site(Op::display_clock, 3065);
inline constexpr Site kCgRamNull = make_site(Op::vfd_cg_ram_save, 3296);
inline constexpr Site kCgRam = make_site(Op::vfd_cg_ram_save, 3300);
inline constexpr Site kFan = make_site(Op::fan_control, 3557);
inline constexpr Site kVersionLine = make_site(Op::VYFront_version, 3788);

// Power, sleep and standby.
inline constexpr Site kSleepPlain = make_site(Op::set_sleep_mode, 1586);
inline constexpr Site kSleepSync = make_site(Op::set_sleep_mode, 1605);
inline constexpr Site kLeaveSleep = make_site(Op::set_sleep_mode, 1618);
inline constexpr Site kEnterSleep = make_site(Op::set_sleep_mode, 1629);
inline constexpr Site kPowerCutSync = make_site(Op::set_power_off, 1653);
inline constexpr Site kPowerOffPlain = make_site(Op::power_off, 3158);
inline constexpr Site kPowerOffSync = make_site(Op::power_off, 3178);
inline constexpr Site kStatusPlain = make_site(Op::get_power_status, 3118);
inline constexpr Site kStatusSync = make_site(Op::get_power_status, 3136);
inline constexpr Site kUpdatePlain = make_site(Op::set_updating_mode, 1830);
inline constexpr Site kUpdateSync = make_site(Op::set_updating_mode, 1847);
inline constexpr Site kPowerSave = make_site(Op::go_power_save_mode, 1554);

// Clock and MAC EEPROM.
inline constexpr Site kClockSet = make_site(Op::set_date_time, 1524);
inline constexpr Site kEepromWrite = make_site(Op::set_eepromWR_TTYS1, 1423);
inline constexpr Site kEepromRequest = make_site(Op::set_eepromRD_TTYS1, 1450);
inline constexpr Site kEepromReadFailed = make_site(Op::set_eepromRD_TTYS1, 1463);
inline constexpr Site kEepromNoData = make_site(Op::set_eepromRD_TTYS1, 1466);

}  // namespace site
