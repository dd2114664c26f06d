/*
 * Decodes a frame into a Command and words it for a reader. parse_command picks the decoder by
 * dialect; each starts from a default Command and returns it with the op untouched when it does
 * not recognise the frame. The op decides what value, sub, text and data mean, so a change in a
 * decoder must be matched in describe_command. Frames must arrive complete, since the decoders
 * read fixed offsets.
 */
#include "commands.h"

#include "font.h"
#include "wire.h"

namespace sim {

namespace {

// Coded text is sent as the character minus this: 'A' (0x41) arrives as 0x31.
constexpr int kCodedTextOffset = 0x10;
constexpr uint8_t kCodedBlank = 0x10;
constexpr int kYearBase7 = 2000;
constexpr int kYearBase34 = 1900;

// Takes the bytes from `from` up to but not including `to`, stopping early at the end of the
// frame.
std::string chars_of(const Bytes &frame, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to && i < frame.size(); ++i) s += static_cast<char>(frame[i]);
  return s;
}

Command plain_command(const Board &board, const Bytes &f) {
  Command c;
  const size_t n = f.size();
  // In a three-byte frame f[2] is the closing byte and no argument, so the value is then 0.
  const int arg = n > 3 ? f[2] : 0;
  c.value = arg;
  switch (f[0]) {
    case wire::kText:
      // 14 bytes are two leading bytes, 11 characters and the closing byte, one full display of
      // kind 7. Any other length counts as long text.
      c.op = n == 14 ? Op::Text : Op::LongText;
      c.text = chars_of(f, 2, n - 1);
      return c;
    case wire::kText4:
      // The same code means a channel on kind 7 and ordinary text on the other plain boards.
      c.op = board.kind == 7 ? Op::Channel : Op::Text;
      c.text = chars_of(f, 2, n - 1);
      return c;
    case wire::kPower7: c.op = Op::Power; return c;
    case wire::kPower34:
      c.op = arg == wire::kPowerOffRequest ? Op::PowerOffRequest : Op::Power;
      return c;
    case wire::kIndicators: c.op = Op::Indicators; return c;
    case wire::kClock7:
    case wire::kClock34: {
      c.op = Op::Clock;
      bool k7 = f[0] == wire::kClock7;
      // Year, month, day, hour, minute and second as sent. describe_command takes the last four
      // from here, but year and month from value and sub, where they are corrected.
      c.data = {f[2], f[3], f[4], f[5], f[6], f[7]};
      // The two clocks count differently: for 2024 the kind 7 clock sends 24 and the other sends
      // 124. The latter also counts months from 0, hence the added 1 below.
      c.value = k7 ? kYearBase7 + f[2] : kYearBase34 + f[2];
      c.sub = k7 ? f[3] : f[3] + 1;
      return c;
    }
    case wire::kDisplay:
      c.op = Op::DisplayControl;
      // Here sub tells which setting is meant and value is its new state, replacing the argument
      // stored above.
      c.sub = f[2];
      c.value = f[3];
      return c;
    case wire::kLed: c.op = Op::Led; return c;
    case wire::kMute: c.op = Op::Mute; return c;
    case wire::kVersion: c.op = Op::VersionRequest; return c;
    case wire::kDevices: c.op = Op::DeviceRequest; return c;
    case wire::kIconSpeed: c.op = Op::IconSpeed; return c;
    case wire::kFan: c.op = Op::Fan; return c;
    case wire::kCgRam:
      c.op = Op::CgRam;
      c.sub = f[2];
      // Five pattern bytes, f[3] to f[7], follow the character's index.
      c.data.assign(f.begin() + 3, f.begin() + 8);
      return c;
    default: return c;
  }
}

Command sync_command(const Bytes &f) {
  Command c;
  // The high half of the third byte is the group; the low half is not looked at. In AA 20 11 80 B1
  // the group is 1 and the payload is the single byte 80.
  const int group = f[2] >> 4;
  // Leaves out the three leading bytes and the check byte, so a frame needs at least four bytes.
  const Bytes p(f.begin() + 3, f.end() - 1);
  // -1 stands for an empty payload, a value that no byte can have.
  const int b0 = p.empty() ? -1 : p[0];
  const int b1 = p.size() > 1 ? p[1] : 0;
  switch (group) {
    case wire::kGroupPowerOff:
      if (b0 == wire::kPowerOffRequest) c.op = Op::PowerOffRequest;
      return c;
    case wire::kGroupPower:
      c.op = Op::Power;
      c.value = b0;
      return c;
    case wire::kGroupSegments:
      c.op = Op::Text;
      // The raw patterns are kept because segment_char gives only a readable likeness. Non-empty
      // data is also how describe_command tells segments from coded text.
      c.data = p;
      for (uint8_t pattern : p) c.text += segment_char(pattern);
      return c;
    case wire::kGroupText:
      c.op = Op::Text;
      for (uint8_t code : p)
        c.text += code == kCodedBlank ? ' ' : static_cast<char>(code + kCodedTextOffset);
      return c;
    case wire::kGroupControls:
      // Controls are a selector and a value; with another length the op stays as it was.
      if (p.size() != 2) return c;
      c.value = b1;
      c.op = b0 == wire::kSelLed           ? Op::Led
             : b0 == wire::kSelAllSegments ? Op::AllSegments
             : b0 == wire::kSelMute        ? Op::Mute
             : b0 == wire::kSelClock       ? Op::ClockMode
                                           : Op::Unknown;
      return c;
    case wire::kGroupDevices:
      if (b0 == wire::kCheckRequest) c.op = Op::DeviceRequest;
      return c;
    case wire::kGroupIcons:
      // The length separates the one-byte request from the two-byte icon settings.
      if (p.size() == 1 && b0 == wire::kCheckRequest) c.op = Op::VersionRequest;
      if (p.size() == 2 && b0 == wire::kIconAction) c.op = Op::ActionIcon;
      if (p.size() == 2 && b0 == wire::kIconNetwork) c.op = Op::NetworkIcon;
      c.value = b1;
      return c;
    case wire::kGroupEeprom:
      // The payload is the write selector, a key byte kept in sub, and then exactly kEepromSize
      // bytes of contents.
      if (b0 == wire::kEepromWrite && p.size() == 2 + wire::kEepromSize) {
        c.op = Op::EepromWrite;
        c.sub = b1;
        c.data.assign(p.begin() + 2, p.end());
      }
      if (b0 == wire::kEepromRead && p.size() == 2) c.op = Op::EepromRead;
      return c;
    default: return c;
  }
}

const char *power_name(int code, bool kind34) {
  if (kind34) {
    switch (code) {
      case wire::kPowerInit: return "start";
      case wire::kSleep34: return "sleep";
      case wire::kWake34: return "wake";
      default: return "unknown power code";
    }
  }
  switch (code) {
    case wire::kPowerInit: return "initialise";
    case wire::kPowerSleep: return "sleep mode on";
    case wire::kPowerSleepOff: return "sleep mode off";
    case wire::kPowerOff0: return "power off (0)";
    case wire::kPowerOff1: return "power off (1)";
    case wire::kPowerStatus: return "power status request";
    case wire::kUpdateOff: return "update mode off";
    case wire::kUpdateOn: return "update mode on";
    case wire::kPowerSave: return "power save mode";
    default: return "unknown power code";
  }
}

std::string on_off(int v) { return v ? "on" : "off"; }

}  // namespace

Command parse_command(const Board &board, const Bytes &frame) {
  Command c = board.dialect() == Dialect::Sync ? sync_command(frame) : plain_command(board, frame);
  // Marks which table of power codes applies, since describe_command gets no Board to ask.
  if (c.op == Op::Power && board.dialect() == Dialect::Plain34) c.sub = 34;
  return c;
}

// Strips blanks only, at both ends; a text of nothing but blanks becomes empty.
std::string trimmed(const std::string &text) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  size_t e = text.find_last_not_of(' ');
  return text.substr(b, e - b + 1);
}

std::string describe_command(const Command &c) {
  switch (c.op) {
    case Op::Text:
      if (!c.data.empty()) return "segments \"" + c.text + "\" (" + to_hex(c.data) + ")";
      return "text \"" + trimmed(c.text) + "\"";
    case Op::LongText: return "long text \"" + c.text + "\"";
    case Op::Channel: return "channel \"" + c.text + "\"";
    case Op::Power: return std::string("power: ") + power_name(c.value, c.sub == 34);
    case Op::PowerOffRequest: return "power-off request";
    case Op::Indicators:
      // One bit for each lamp: a value of 5 is timer on, green off, red on.
      return printf_string("indicators: timer %s, green %s, red %s", on_off(c.value & 1).c_str(),
                           on_off(c.value & 2).c_str(), on_off(c.value & 4).c_str());
    case Op::Clock:
      return printf_string("clock set %04d-%02d-%02d %02d:%02d:%02d", c.value, c.sub, c.data[2],
                           c.data[3], c.data[4], c.data[5]);
    case Op::DisplayControl:
      switch (c.sub) {
        case wire::kSubMotionIcon: return printf_string("motion icon %d", c.value);
        // Only the upper half of the byte counts: 0x10 reads as on, 0x0F as off.
        case wire::kSubNetworkIcon: return "network icon " + on_off(c.value >> 4);
        case wire::kSubAllSegments: return "all segments " + on_off(c.value);
        case wire::kSubOnOff: return "display " + on_off(c.value);
        case wire::kSubBrightness: return printf_string("brightness %d", c.value);
        case wire::kSubMotionEnable: return printf_string("motion icon enable %d", c.value);
        case wire::kSubClock: return printf_string("clock mode %d", c.value);
        case wire::kSubIconMap: return printf_string("icon map %d", c.value);
        case wire::kSubMotionSelect: return printf_string("motion icon select %d", c.value);
        default: return printf_string("display control %d, value %d", c.sub, c.value);
      }
    case Op::Led: return printf_string("LED code %d", c.value);
    case Op::Mute: return printf_string("mute 0x%02X", c.value);
    case Op::VersionRequest: return "identity request";
    case Op::DeviceRequest: return "device request";
    case Op::IconSpeed: return printf_string("icon speed %d", c.value);
    case Op::CgRam: return printf_string("CG RAM %d = ", c.sub) + to_hex(c.data);
    case Op::Fan:
      return c.value == 1   ? "fan off"
             : c.value == 2 ? "fan on"
                            : printf_string("fan 0x%02X", c.value);
    case Op::AllSegments: return "all segments " + on_off(c.value);
    case Op::ClockMode: return printf_string("clock mode %d", c.value);
    case Op::ActionIcon: return printf_string("action icon %d", c.value);
    case Op::NetworkIcon: return "network icon " + on_off(c.value);
    case Op::EepromWrite:
      return printf_string("EEPROM write %s (key 0x%02X)", to_hex(c.data).c_str(), c.sub);
    case Op::EepromRead: return "EEPROM read request";
    case Op::Unknown: return "unknown command";
  }
  // Reached only if op holds a value outside the cases above.
  return "unknown command";
}

}  // namespace sim
