// What a board kind is: one row of data per kind, and the facts that each
// frame family shares. Everything above the link asks these tables; no other
// code names a board kind.
#pragma once

#include <termios.h>

#include <cstdint>

#include "front_panel.h"

// The frame families. Kinds of one family speak the same frames, the same
// key dialect and the same replies; the operations that differ by family
// keep one small table per family in the room that owns them.
enum class Family : uint8_t {
  none,      // a kind outside the table: nothing is sent, what refuses says so
  plain34,   // kinds 3, 4: plain frames, keys under 0x12, power reports under 0x13
  plain7,    // kind 7: plain frames, keys under 0x11, mode reports, identity replies
  sync12,    // kinds 1, 2: synchronised frames, rows of raw codes
  sync8,     // kind 8: synchronised frames, key events, status, EEPROM replies
  infrared,  // kinds 5, 6: the infrared receiver driver
};
inline constexpr int kFamilyCount = 6;

enum class DeviceIs : uint8_t {
  keep,      // no device of its own: the previous path stays
  serial,    // "/dev/ttyS1" or FRONT_SERIAL_DEVICE
  infrared,  // "/dev/ir" or FRONT_IR_DEVICE
};

// Which translation init_keys builds for front model 1.
enum class KeyMapIs : uint8_t {
  none,       // refused: "Can not support stb"
  own_codes,  // every raw code is its own key code, MENU apart
  rows12,     // raw codes 0 to 40 in order, commands among the keys
  infrared,   // the receiver driver's codes
  identity,   // all 256 raw codes as they come
};

struct BoardKind {
  uint8_t stb;
  Family family;
  DeviceIs device;
  uint8_t min_frame;  // bytes a key parser waits for, front model 1
  KeyMapIs keymap;
  uint8_t exit_keys[2];  // key codes that end a key loop
};

enum class Frames : uint8_t { none, plain, sync };

enum class LineStyle : uint8_t {
  keep,     // the port as it is ("finfo.stb not vaild")
  raw,      // raw mode, with speed and character format
  replace,  // nothing kept from the port: a fresh setting
};

struct LineSettings {
  LineStyle style;
  speed_t speed;
  tcflag_t cflag_set;
  tcflag_t cflag_clear;
};

struct FamilyTraits {
  Frames frames;
  bool sums_every_length;  // plain frames: kind 7 sums all, kinds 3, 4 some lengths
  LineSettings line;
  bool drops_foreign_reads;  // a read beginning with no head it knows is dropped whole
  bool events_carry_kind;    // releases delivered, MainGetKey gives kind * 256 + code
  bool honours_skip_init;    // skip_init leaves out the start-up sequence
  bool identifies;           // answers the version and device requests
};

// The row of finfo.stb, or the refusing row for a kind outside the table.
const BoardKind &board();
const BoardKind &board_of(int stb);
const FamilyTraits &traits();
inline Family family() { return board().family; }

// The path init_front derives for a front model on a board kind, and the
// least frame length: what the selection copies into finfo.
void choose_board(int model, int stb);
