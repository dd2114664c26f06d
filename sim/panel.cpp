/*
 * Plays the controller's side of the line: it keeps what the panel would show and answers decoded
 * commands. Controller::apply changes state_ by the command's op, handing power, display control
 * and EEPROM commands to helpers, and returns a Reaction with the replies, a note and whether the
 * command was refused. Replies are only built here, each with a deadline in milliseconds; sending
 * them in time is up to the caller. Several are made for kind 7 alone.
 */
#include "panel.h"

#include <algorithm>

#include "keys.h"
#include "wire.h"

#ifndef FRONT_EEPROM_WRITE_KEY
// Used only when the build does not define the macro; parse_options copies the value into the
// controller settings.
#define FRONT_EEPROM_WRITE_KEY 0x5A
#endif

namespace sim {

namespace {

// Kind 7 waits 40 ms for a reply; the box's EEPROM read waits 20 ms.
constexpr int kReplyDeadline7 = 30;
// Both deadlines lie 10 ms inside the box's wait: 30 of 40 and 10 of 20.
constexpr int kReplyDeadlineEeprom = 10;
// The command, the length and the sum take three bytes of the longest reply.
constexpr size_t kMaxTag = wire::kReplyMax - 3;

}  // namespace

uint8_t built_eeprom_write_key() { return static_cast<uint8_t>(FRONT_EEPROM_WRITE_KEY); }

const char *power_name(Power p) {
  switch (p) {
    case Power::Unknown: return "unknown";
    case Power::Awake: return "awake";
    case Power::Asleep: return "asleep";
    case Power::Off: return "off";
  }
  return "?";
}

Controller::Controller(const Board &board, const ControllerSettings &settings)
    : board_(board), settings_(settings) {
  // Blank but already at full width, the width set_text keeps from then on.
  state_.text.assign(static_cast<size_t>(board.positions()), ' ');
  if (board.kind == 8) state_.segments.assign(5, 0xFF);
}

// The version form wins when both are set. A tag too long for the frame is cut, not refused.
Bytes Controller::identity_reply() const {
  if (settings_.identity_version)
    return plain_frame(wire::kIdentity,
                       {settings_.identity_version->first, settings_.identity_version->second});
  std::string tag = settings_.identity_tag.substr(0, kMaxTag);
  return plain_frame(wire::kIdentity, Bytes(tag.begin(), tag.end()));
}

Reply Controller::ack() const { return {plain_frame(wire::kAck, {wire::kAckOk}), kReplyDeadline7}; }

// Only Asleep is reported as sleep; Unknown, Awake and Off all read as normal.
Reply Controller::mode_report() const {
  uint8_t mode = state_.power == Power::Asleep ? wire::kModeSleep : wire::kModeNormal;
  if (settings_.status_as_ack) return {plain_frame(wire::kAck, {mode}), kReplyDeadline7};
  return {plain_frame(wire::kMode7, {mode}), kReplyDeadline7};
}

// Pads short text with spaces and cuts long text, so "ABC" on eight positions gains five spaces.
void Controller::set_text(const std::string &text) {
  std::string shown = text;
  shown.resize(static_cast<size_t>(board_.positions()), ' ');
  state_.text = shown;
}

Reaction Controller::apply_power(const Command &cmd) {
  Reaction r;
  const bool k7 = board_.kind == 7;
  // These power codes are a set of their own, so they must not reach the switch below. A value
  // that matches none of the three changes nothing and is not refused.
  if (cmd.sub == 34) {  // kinds 3, 4
    if (cmd.value == wire::kPowerInit) state_.initialised = true;
    if (cmd.value == wire::kSleep34) state_.power = Power::Asleep;
    if (cmd.value == wire::kWake34) state_.power = Power::Awake;
    r.note = std::string("power ") + power_name(state_.power);
    return r;
  }
  switch (cmd.value) {
    case wire::kPowerInit:
      state_.initialised = true;
      // A repeated start-up command does not wake a panel that is asleep or off.
      if (state_.power == Power::Unknown) state_.power = Power::Awake;
      if (k7) r.replies.push_back(ack());
      break;
    case wire::kPowerSleep: state_.power = Power::Asleep; break;
    case wire::kPowerSleepOff:
      state_.power = Power::Awake;
      if (k7) r.replies.push_back(ack());
      break;
    case wire::kPowerOff0:
    case wire::kPowerOff1: state_.power = Power::Off; break;
    case wire::kPowerStatus:
      if (k7) r.replies.push_back(mode_report());
      break;
    case wire::kUpdateOff: state_.update_mode = false; break;
    case wire::kUpdateOn: state_.update_mode = true; break;
    case wire::kPowerSave: state_.power_save = true; break;
    default:
      r.refused = true;
      r.note = "unknown power code";
      return r;
  }
  r.note = std::string("power ") + power_name(state_.power);
  if (state_.update_mode) r.note += ", update mode";
  if (state_.power_save) r.note += ", power save";
  return r;
}

Reaction Controller::apply_display_control(const Command &cmd) {
  Reaction r;
  switch (cmd.sub) {
    case wire::kSubMotionIcon: state_.motion_icon = cmd.value; break;
    // The icon sits in the high nibble, so 0x30 stores 3; Op::NetworkIcon stores its value
    // unshifted.
    case wire::kSubNetworkIcon: state_.network_icon = cmd.value >> 4; break;
    case wire::kSubAllSegments: state_.all_segments = cmd.value != 0; break;
    case wire::kSubOnOff: state_.display_on = cmd.value != 0; break;
    case wire::kSubBrightness: state_.brightness = cmd.value; break;
    case wire::kSubMotionEnable: state_.motion_enable = cmd.value; break;
    // Acknowledged on any kind, unlike the power and LED commands, which are answered on kind 7
    // only.
    case wire::kSubClock:
      state_.clock_mode = cmd.value;
      // The box waits for this one at start-up.
      r.replies.push_back(ack());
      break;
    case wire::kSubIconMap: state_.icon_map = cmd.value; break;
    case wire::kSubMotionSelect: state_.motion_select = cmd.value; break;
    default: r.refused = true; r.note = "unknown display control";
  }
  return r;
}

Reaction Controller::apply_eeprom(const Command &cmd) {
  Reaction r;
  if (cmd.op == Op::EepromRead) {
    // Payload byte 0 is not looked at by the box; the six stored bytes follow.
    Bytes payload(1 + state_.eeprom.size(), 0x00);
    // Six stored bytes make a payload of 7. sync_frame has one nibble for the length, so no more
    // than 14 stored bytes would fit.
    std::copy(state_.eeprom.begin(), state_.eeprom.end(), payload.begin() + 1);
    r.replies.push_back({sync_frame(wire::kTypeEeprom, payload), kReplyDeadlineEeprom});
    r.note = "EEPROM holds " + to_hex(state_.eeprom);
    return r;
  }
  // The key travels in the command's sub field. A wrong one returns before the contents or the
  // written flag change.
  if (cmd.sub != settings_.eeprom_write_key) {
    r.refused = true;
    r.note = printf_string("EEPROM write REFUSED: key 0x%02X, the controller expects 0x%02X",
                           cmd.sub, settings_.eeprom_write_key);
    return r;
  }
  state_.eeprom = cmd.data;
  state_.eeprom_written = true;
  r.note = "EEPROM now holds " + to_hex(state_.eeprom);
  return r;
}

Reaction Controller::apply(const Command &cmd) {
  Reaction r;
  const bool k7 = board_.kind == 7;
  switch (cmd.op) {
    case Op::Text:
      set_text(cmd.text);
      // A command without segment bytes leaves the earlier ones in place.
      if (!cmd.data.empty()) state_.segments = cmd.data;
      return r;
    case Op::LongText: state_.long_text = cmd.text; return r;
    case Op::Channel: set_text(cmd.text); return r;
    case Op::Power: return apply_power(cmd);
    case Op::PowerOffRequest:
      state_.power = Power::Off;
      r.note = "power off";
      return r;
    case Op::Indicators: state_.indicators = cmd.value; return r;
    // Drops the first ten characters of describe_command's text, so the wording there is tied to
    // this number; substr throws if the text is shorter than ten.
    case Op::Clock: state_.clock = describe_command(cmd).substr(10); return r;
    case Op::DisplayControl: return apply_display_control(cmd);
    case Op::Led:
      state_.led_code = cmd.value;
      // led_onoff(1) at start-up waits for its acknowledgement.
      if (k7 && cmd.value == 0x02) r.replies.push_back(ack());
      return r;
    case Op::Mute: state_.mute = cmd.value; return r;
    case Op::VersionRequest:
      // Other kinds get no reply, yet the command does not count as refused.
      if (k7) r.replies.push_back({identity_reply(), kReplyDeadline7});
      return r;
    case Op::DeviceRequest:
      if (k7)
        r.replies.push_back(
            {plain_frame(wire::kDeviceReport, {settings_.devices}), kReplyDeadline7});
      return r;
    case Op::IconSpeed: state_.icon_speed = cmd.value; return r;
    case Op::CgRam: state_.cg_ram[cmd.sub] = cmd.data; return r;
    case Op::Fan: state_.fan = cmd.value == 2 ? 1 : 0; return r;
    case Op::AllSegments: state_.all_segments = cmd.value != 0; return r;
    case Op::ClockMode: state_.clock_mode = cmd.value; return r;
    case Op::ActionIcon: state_.action_icon = cmd.value; return r;
    case Op::NetworkIcon: state_.network_icon = cmd.value; return r;
    case Op::EepromWrite:
    case Op::EepromRead: return apply_eeprom(cmd);
    case Op::Unknown:
      r.refused = true;
      r.note = "not understood, ignored";
      return r;
  }
  return r;
}

}  // namespace sim
