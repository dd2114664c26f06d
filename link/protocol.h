// Bytes on the wire between the library and the front-panel controller.
#pragma once

#include <cstdint>

namespace proto {

// Plain frames (kinds 3, 4, 7): command, total length, arguments, additive checksum.
inline constexpr uint8_t kCmdClock34 = 0x01;     // kinds 3, 4: set the clock
inline constexpr uint8_t kCmdText4 = 0x04;       // four-character text
inline constexpr uint8_t kCmdPower34 = 0x10;     // kinds 3, 4 power codes; set_power_off
inline constexpr uint8_t kCmdIndicators = 0x14;  // led_timer_packet
inline constexpr uint8_t kCmdPower7 = 0x20;      // kind 7 power codes
inline constexpr uint8_t kCmdClock7 = 0x21;      // kind 7: set the clock
inline constexpr uint8_t kCmdDisplay = 0x22;     // display controls, sub-command + value
inline constexpr uint8_t kCmdText = 0x24;        // kind 7 text and long text
inline constexpr uint8_t kCmdLed = 0x25;
inline constexpr uint8_t kCmdMute = 0x26;
inline constexpr uint8_t kCmdVersion = 0x27;
inline constexpr uint8_t kCmdDevices = 0x28;
inline constexpr uint8_t kCmdIconSpeed = 0x29;
inline constexpr uint8_t kCmdCgRam = 0x2A;
inline constexpr uint8_t kCmdFan = 0x2B;

// The longest plain frame the library builds: command, length, arguments, checksum.
inline constexpr int kPlainFrameMax = 128;

// Kind 7 text: 11 positions in the 14-byte text frame; the long-text frame
// is built in a 128-byte frame, so it carries at most 125 characters.
inline constexpr int kTextPositions7 = 11;
inline constexpr int kLongTextMax = kPlainFrameMax - 3;

// Bits of the led_timer_packet argument; bits 3 to 7 stay 0.
inline constexpr uint8_t kIndicatorTimer = 0x01;
inline constexpr uint8_t kIndicatorGreen = 0x02;
inline constexpr uint8_t kIndicatorRed = 0x04;
inline constexpr uint8_t kIndicatorBits = 0x07;

// Arguments of kCmdLed, kCmdMute and kCmdFan on kind 7.
inline constexpr uint8_t kLedRed = 0x00;
inline constexpr uint8_t kLedOff = 0x01;
inline constexpr uint8_t kLedOn = 0x02;
inline constexpr uint8_t kMuteOff = 0x01;
inline constexpr uint8_t kMuteOn = 0x02;
inline constexpr uint8_t kFanOff = 0x01;
inline constexpr uint8_t kFanOn = 0x02;

// Sub-commands of kCmdDisplay.
inline constexpr uint8_t kDispMotionIcon = 1;
inline constexpr uint8_t kDispNetworkIcon = 2;
inline constexpr uint8_t kDispAllSegments = 3;
inline constexpr uint8_t kDispOnOff = 4;
inline constexpr uint8_t kDispBrightness = 5;
inline constexpr uint8_t kDispMotionEnable = 6;
inline constexpr uint8_t kDispClock = 7;
inline constexpr uint8_t kDispIconMap = 8;
inline constexpr uint8_t kDispMotionSelect = 9;

// Synchronised frames (kinds 1, 2, 8): AA 20|DF, group<<4 | length, payload, XOR check.
inline constexpr uint8_t kSync = 0xAA;
inline constexpr uint8_t kToPanel = 0x20;
inline constexpr uint8_t kFromPanel = 0xDF;
inline constexpr int kMaxPayload = 12;

inline constexpr unsigned kGroupPowerOff = 0;
inline constexpr unsigned kGroupPower = 1;
inline constexpr unsigned kGroupText8 = 2;
inline constexpr unsigned kGroupControl8 = 4;
inline constexpr unsigned kGroupDevices = 5;
inline constexpr unsigned kGroupIcons = 6;
inline constexpr unsigned kGroupText12 = 7;
inline constexpr unsigned kGroupEeprom = 8;

// Selectors of kGroupControl8.
inline constexpr uint8_t kCtlLed = 0x00;
inline constexpr uint8_t kCtlAllSegments = 0x05;
inline constexpr uint8_t kCtlMute = 0x09;
inline constexpr uint8_t kCtlClock = 0x10;

// Selectors of kGroupIcons.
inline constexpr uint8_t kIconAction = 0x01;
inline constexpr uint8_t kIconNetwork = 0x02;

// Request byte of the identification and EEPROM requests.
inline constexpr uint8_t kQuery = 0x03;
inline constexpr uint8_t kEepromWrite = 0x01;
inline constexpr uint8_t kEepromRead = 0x02;
inline constexpr uint8_t kEepromReadArea = 0x01;  // second byte of every EEPROM read request

// Power codes: the argument of kCmdPower7 / kCmdPower34, the payload of kGroupPower.
inline constexpr uint8_t kPowerInit = 0x80;
inline constexpr uint8_t kPowerSleep = 0x81;
inline constexpr uint8_t kPowerWake = 0x82;
inline constexpr uint8_t kPowerOff0 = 0x83;
inline constexpr uint8_t kPowerOff1 = 0x84;
inline constexpr uint8_t kPowerStatus = 0x85;
inline constexpr uint8_t kUpdateOff = 0x86;
inline constexpr uint8_t kUpdateOn = 0x87;
inline constexpr uint8_t kPowerSave = 0x88;
inline constexpr uint8_t kPowerInit34 = 0x80;
inline constexpr uint8_t kPowerSleep34 = 0x85;
inline constexpr uint8_t kPowerWake34 = 0x86;
inline constexpr uint8_t kPowerCut = 0x40;  // set_power_off, both formats

// Replies and reports from the controller (plain layout).
inline constexpr uint8_t kReplyAck = 0x10;
inline constexpr uint8_t kReplyKey = 0x11;       // kind 7 key frame
inline constexpr uint8_t kReplyMode = 0x12;      // kind 7 mode report; kinds 3, 4 key frame
inline constexpr uint8_t kReplyIdentity = 0x13;  // kind 7 identity; kinds 3, 4 power report
inline constexpr uint8_t kReplyDevices = 0x14;

inline constexpr uint8_t kAckSuccess = 0xFA;
inline constexpr uint8_t kAckRejected = 0xFB;
inline constexpr uint8_t kAckBadChecksum = 0xFC;
inline constexpr uint8_t kStatusFirst = 0xA1;
inline constexpr uint8_t kStatusLast = 0xA4;

inline constexpr uint8_t kModeNormal = 0xA3;
inline constexpr uint8_t kModeSleep = 0xA4;
inline constexpr uint8_t kModePowerOff = 0xCC;
inline constexpr uint8_t kReport34Wake = 0xBB;
inline constexpr uint8_t kReport34Sleep = 0xAA;

// Types of synchronised frames from the controller (high nibble of byte 2).
inline constexpr uint8_t kTypeEeprom = 0x8;
inline constexpr uint8_t kTypeStatus = 0xA;
inline constexpr uint8_t kTypeReboot = 0xD;
inline constexpr uint8_t kTypeKey = 0xE;

// Bytes the synchronised-frame controllers send between frames (ACK, NAK, 'n').
inline constexpr uint8_t kSkipBytes[] = {0x06, 0x15, 0x6E};

}  // namespace proto
