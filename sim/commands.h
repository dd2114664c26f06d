// What a command frame from the box asks of the panel.
#pragma once

#include <string>

#include "board.h"
#include "bytes.h"

namespace sim {

enum class Op {
  Text,      // the display's text (kind 7 text frame, kinds 1/2/3/4/8 text)
  LongText,  // kind 7 long-text frame: the whole text
  Channel,   // kind 7 four-character frame (channel number)
  Power,     // a power code: value
  PowerOffRequest,
  Indicators,      // timer / green / red bits: value
  Clock,           // data: year, month, day, hour, minute, second (as calendar values)
  DisplayControl,  // kind 7 sub-command `sub` with `value`
  Led,             // LED code: value
  Mute,
  VersionRequest,
  DeviceRequest,
  IconSpeed,
  CgRam,  // index: sub, patterns: data
  Fan,    // 1 off, 2 on
  AllSegments,
  ClockMode,
  ActionIcon,
  NetworkIcon,
  EepromWrite,  // sub: the key byte, data: the six bytes
  EepromRead,
  Unknown,
};

struct Command {
  Op op = Op::Unknown;
  int sub = 0;
  int value = 0;
  std::string text;  // decoded characters, one per position
  Bytes data;        // segment patterns, CG RAM patterns, EEPROM bytes, clock fields
};

// `frame` is a whole frame whose checksum held.
Command parse_command(const Board &board, const Bytes &frame);
std::string describe_command(const Command &cmd);
// Text without the blank positions around it, for the log.
std::string trimmed(const std::string &text);

}  // namespace sim
