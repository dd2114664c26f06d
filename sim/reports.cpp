/*
 * Turns a frame sent by the panel into one line of text for the log. describe_report picks a
 * decoder by the board's dialect; the two plain decoders switch on the frame's first byte, the
 * sync one on the high half of its third. They hand the bytes that matter to small helpers, so a
 * key or an acknowledgement reads the same in either plain dialect. No state is kept. Most bytes
 * are indexed without a length check, which is why the caller must pass a whole frame.
 */
#include "reports.h"

#include "keys.h"
#include "wire.h"

namespace sim {

namespace {

// A code the board has no name for is still reported, by its raw value alone, so that no key press
// drops out of the log.
std::string key_text(const Board &board, const char *source, bool press, uint8_t raw) {
  std::string name = key_name_for(board, raw);
  if (name.empty())
    return printf_string("%s %s raw 0x%02X", source, press ? "press" : "release", raw);
  return printf_string("%s %s %s (raw 0x%02X)", source, press ? "press" : "release", name.c_str(),
                       raw);
}

std::string ack_text(uint8_t status) {
  switch (status) {
    case wire::kAckOk: return "acknowledgement: ok";
    case 0xFB: return "acknowledgement: command failed";
    case 0xFC: return "acknowledgement: checksum error";
    default:
      // Both ends belong to the range: 0xA4 is still a power status, 0xA5 is invalid.
      if (status >= 0xA1 && status <= 0xA4)
        return printf_string("acknowledgement: power status 0x%02X", status);
      return printf_string("acknowledgement: invalid status 0x%02X", status);
  }
}

std::string mode_text(uint8_t mode) {
  switch (mode) {
    case wire::kModeNormal: return "mode report: normal";
    case wire::kModeSleep: return "mode report: sleep";
    case wire::kModeOff: return "mode report: power off";
    default: return printf_string("mode report: 0x%02X", mode);
  }
}

std::string identity_text(const Bytes &f) {
  // A 5 in byte 1 marks the version form, with its two numbers in bytes 2 and 3. Any other value
  // means a tag.
  if (f[1] == 5)
    return printf_string("identity: PCB version 0x%X, controller version 0x%X", f[2], f[3]);
  // The tag lies between the two leading bytes and the check byte: a frame of 7 bytes holds a tag
  // of 4 characters.
  std::string tag(f.begin() + 2, f.end() - 1);
  return "identity \"" + tag + "\"";
}

// Bits add up: 0x05 reads "HDD SCART". Only the low three bits have names, so 0x08 reads "none",
// with the hex value still showing the bit.
std::string device_text(uint8_t bits) {
  std::string s = printf_string("device report 0x%02X:", bits);
  if (bits & 1) s += " HDD";
  if (bits & 2) s += " RF";
  if (bits & 4) s += " SCART";
  if (!(bits & 7)) s += " none";
  return s;
}

std::string plain7_report(const Board &board, const Bytes &f) {
  switch (f[0]) {
    case wire::kAck: return ack_text(f[2]);
    case wire::kKey7: {
      // Model 2 gives the press flag a byte of its own (0 is a press) and puts the code in byte 4.
      // The others pack byte 2: the high half is 0 for a press, the low half is the source, and
      // the code follows in byte 3.
      if (board.model == 2) {
        bool press = f[3] == 0;
        return key_text(board, "remote", press, f[4]);
      }
      const char *src = (f[2] & 0x0F) == wire::kSourceRemote  ? "remote"
                        : (f[2] & 0x0F) == wire::kSourceFront ? "front"
                                                              : "unknown source";
      return key_text(board, src, (f[2] >> 4) == 0, f[3]);
    }
    case wire::kMode7: return mode_text(f[2]);
    case wire::kIdentity: return identity_text(f);
    case wire::kDeviceReport: return device_text(f[2]);
    default: return "unknown report";
  }
}

std::string plain34_report(const Board &board, const Bytes &f) {
  switch (f[0]) {
    case wire::kAck: return ack_text(f[2]);
    case wire::kMode7:
      // The length guards the read: the last byte is the check byte, so the code at index 4 needs
      // at least 6 bytes and the one at index 3 at least 5. A shorter frame is named without a
      // key.
      if (board.model == 2 && f.size() > 5) return key_text(board, "remote", f[3] == 0, f[4]);
      if (f.size() > 4) {
        const char *src = (f[2] & 0x0F) == wire::kSourceRemote ? "remote" : "front";
        return key_text(board, src, (f[2] >> 4) == 0, f[3]);
      }
      return "key frame";
    case wire::kIdentity:
      // The first byte that means identity in the other plain dialect leads a power report here.
      return f[2] == wire::kReport34Wake    ? "power report: wake"
             : f[2] == wire::kReport34Sleep ? "power report: sleep"
             : f[2] == wire::kModeOff       ? "power report: power off"
                                            : printf_string("power report 0x%02X", f[2]);
    default: return "unknown report";
  }
}

std::string sync_report(const Board &board, const Bytes &f) {
  const int type = f[2] >> 4;
  // The payload runs from byte 3 up to the check byte. A frame of 4 bytes gives an empty payload;
  // a shorter one would turn the range around.
  const Bytes p(f.begin() + 3, f.end() - 1);
  switch (type) {
    case wire::kTypeKey: {
      if (board.kind == 8 && p.size() >= 2) {
        const char *src = (p[0] & 0x0F) == 1   ? "remote"
                          : (p[0] & 0x0F) == 2 ? "front"
                                               : "unknown source";
        // A release is sent as 0xFF minus the key's code: 0xD5 is the release of 0x2A. Codes from
        // 0x80 up are therefore releases.
        if (p[1] >= 0x80)
          return printf_string("%s key byte 0x%02X (release of raw 0x%02X)", src, p[1],
                               0xFF - p[1]);
        return key_text(board, src, true, p[1]);
      }
      std::string s = "key frame:";
      // On the other kinds each payload byte is a key code of its own, and 0 stands for a release.
      for (uint8_t raw : p) {
        std::string name = raw == 0 ? "release" : key_name_for(board, raw);
        s += printf_string(" 0x%02X%s%s", raw, name.empty() ? "" : " ", name.c_str());
      }
      return s;
    }
    case wire::kTypeStatus: return p.empty() ? "status frame" : "status frame, " + mode_text(p[0]);
    case wire::kTypeEeprom:
      // The first payload byte is skipped and the six after it are shown, hence the minimum of 7.
      return p.size() >= 7 ? "EEPROM read reply " + to_hex(Bytes(p.begin() + 1, p.begin() + 7))
                           : "EEPROM read reply (short)";
    case wire::kTypeReboot: return "reboot command";
    default: return printf_string("frame of type 0x%X", type);
  }
}

}  // namespace

std::string describe_report(const Board &board, const Bytes &frame) {
  switch (board.dialect()) {
    case Dialect::Plain7: return plain7_report(board, frame);
    case Dialect::Plain34: return plain34_report(board, frame);
    case Dialect::Sync: return sync_report(board, frame);
    case Dialect::Ir:
      if (frame.size() == 4 && frame[0] == wire::kIrMagic0 && frame[1] == wire::kIrMagic1) {
        // A release names no key here, so it can't go through key_text.
        if (frame[2] == wire::kIrReleased) return "infrared: released";
        return key_text(board, "infrared", true, frame[2]);
      }
      return "infrared record with a wrong magic";
    default: return "";
  }
}

}  // namespace sim
