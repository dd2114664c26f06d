// Bytes on the wire between the box and its front-panel controller, as the
// controller sees them. Kept apart from the library's own constants on purpose.
#pragma once

#include <cstdint>

namespace sim::wire {

// Plain frames (kinds 3, 4, 7): command, total length, arguments, checksum.
inline constexpr uint8_t kClock34 = 0x01;
inline constexpr uint8_t kText4 = 0x04;
inline constexpr uint8_t kPower34 = 0x10;  // also set_power_off on kind 7
inline constexpr uint8_t kIndicators = 0x14;
inline constexpr uint8_t kPower7 = 0x20;
inline constexpr uint8_t kClock7 = 0x21;
inline constexpr uint8_t kDisplay = 0x22;
inline constexpr uint8_t kText = 0x24;
inline constexpr uint8_t kLed = 0x25;
inline constexpr uint8_t kMute = 0x26;
inline constexpr uint8_t kVersion = 0x27;
inline constexpr uint8_t kDevices = 0x28;
inline constexpr uint8_t kIconSpeed = 0x29;
inline constexpr uint8_t kCgRam = 0x2A;
inline constexpr uint8_t kFan = 0x2B;

// Sub-commands of kDisplay.
inline constexpr uint8_t kSubMotionIcon = 1;
inline constexpr uint8_t kSubNetworkIcon = 2;
inline constexpr uint8_t kSubAllSegments = 3;
inline constexpr uint8_t kSubOnOff = 4;
inline constexpr uint8_t kSubBrightness = 5;
inline constexpr uint8_t kSubMotionEnable = 6;
inline constexpr uint8_t kSubClock = 7;
inline constexpr uint8_t kSubIconMap = 8;
inline constexpr uint8_t kSubMotionSelect = 9;

// Power codes, the argument of kPower7 / kPower34 and the payload of group 1.
inline constexpr uint8_t kPowerInit = 0x80;
inline constexpr uint8_t kPowerSleep = 0x81;
inline constexpr uint8_t kPowerSleepOff = 0x82;
inline constexpr uint8_t kPowerOff0 = 0x83;
inline constexpr uint8_t kPowerOff1 = 0x84;
inline constexpr uint8_t kPowerStatus = 0x85;
inline constexpr uint8_t kUpdateOff = 0x86;
inline constexpr uint8_t kUpdateOn = 0x87;
inline constexpr uint8_t kPowerSave = 0x88;
inline constexpr uint8_t kSleep34 = 0x85;
inline constexpr uint8_t kWake34 = 0x86;
inline constexpr uint8_t kPowerOffRequest = 0x40;

// Frames from the controller of kinds 3, 4 and 7.
inline constexpr uint8_t kAck = 0x10;
inline constexpr uint8_t kKey7 = 0x11;
inline constexpr uint8_t kMode7 = 0x12;     // kinds 3, 4: key frame
inline constexpr uint8_t kIdentity = 0x13;  // kinds 3, 4: power report
inline constexpr uint8_t kDeviceReport = 0x14;
inline constexpr uint8_t kAckOk = 0xFA;
inline constexpr uint8_t kModeNormal = 0xA3;
inline constexpr uint8_t kModeSleep = 0xA4;
inline constexpr uint8_t kModeOff = 0xCC;
inline constexpr uint8_t kReport34Wake = 0xBB;
inline constexpr uint8_t kReport34Sleep = 0xAA;
inline constexpr uint8_t kSourceRemote = 0x01;
inline constexpr uint8_t kSourceFront = 0x02;
inline constexpr uint8_t kReleaseNibble = 0x10;
inline constexpr uint8_t kModel2Release = 0x80;

// Synchronised frames (kinds 1, 2, 8).
inline constexpr uint8_t kSync = 0xAA;
inline constexpr uint8_t kSyncToPanel = 0x20;
inline constexpr uint8_t kSyncFromPanel = 0xDF;
inline constexpr int kSyncMaxPayload = 15;
inline constexpr uint8_t kGroupPowerOff = 0;
inline constexpr uint8_t kGroupPower = 1;
inline constexpr uint8_t kGroupSegments = 2;
inline constexpr uint8_t kGroupControls = 4;
inline constexpr uint8_t kGroupDevices = 5;
inline constexpr uint8_t kGroupIcons = 6;
inline constexpr uint8_t kGroupText = 7;
inline constexpr uint8_t kGroupEeprom = 8;
// Selectors of group 4.
inline constexpr uint8_t kSelLed = 0x00;
inline constexpr uint8_t kSelAllSegments = 0x05;
inline constexpr uint8_t kSelMute = 0x09;
inline constexpr uint8_t kSelClock = 0x10;
// Group 6: icons (2 bytes) or the version request (1 byte).
inline constexpr uint8_t kIconAction = 0x01;
inline constexpr uint8_t kIconNetwork = 0x02;
inline constexpr uint8_t kCheckRequest = 0x03;
// Group 8: the MAC EEPROM.
inline constexpr uint8_t kEepromWrite = 0x01;
inline constexpr uint8_t kEepromRead = 0x02;
inline constexpr int kEepromSize = 6;
// Types of the frames the controller sends (high nibble of the header).
inline constexpr uint8_t kTypeKey = 0xE;
inline constexpr uint8_t kTypeStatus = 0xA;
inline constexpr uint8_t kTypeEeprom = 0x8;
inline constexpr uint8_t kTypeReboot = 0xD;
// Bytes the box's parsers skip without a word.
inline constexpr uint8_t kFillers[] = {0x06, 0x15, 0x6E};

// Infrared driver records: magic 0x5FCE little-endian, raw code, unused.
inline constexpr uint8_t kIrMagic0 = 0xCE;
inline constexpr uint8_t kIrMagic1 = 0x5F;
inline constexpr uint8_t kIrReleased = 0xFF;

// The longest plain frame the box can build (a 128-byte buffer).
inline constexpr int kPlainMax = 128;
// The box reads a reply in one read of at most 10 bytes.
inline constexpr int kReplyMax = 10;

}  // namespace sim::wire
