/*
 * Translates between key names, a board's raw codes and the byte frames a panel sends. Names and
 * raw codes meet in a shared key code: raw_code_for normalises a name, finds its code in kKeyNames
 * and searches the board's table for it, while key_name_for goes the other way. encode_key and
 * encode_mode pick a frame layout by the board's dialect, kind and model. Nothing is kept between
 * calls; the table is rebuilt from the Board each time.
 */
#include "keys.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "wire.h"

namespace sim {

namespace {

// Fills the table entries that stand for no key. No row of kKeyNames has this code, so such an
// entry gives an empty name and no name can find it.
constexpr uint16_t kNoKey = 254;

// Key codes and the names the simulator takes for them.
struct KeyName {
  uint16_t code;
  const char *name;
};

// key_names returns names in the order of these rows. They are compared with the output of
// normalise, so they must be upper case with underscores. A key whose code has no row, such as 43,
// can be reached only by its raw code.
constexpr KeyName kKeyNames[] = {
    {0, "0"},           {1, "1"},          {2, "2"},           {3, "3"},         {4, "4"},
    {5, "5"},           {6, "6"},          {7, "7"},           {8, "8"},         {9, "9"},
    {14, "INFO"},       {16, "MUTE"},      {18, "BLUE"},       {19, "RED"},      {22, "GREEN"},
    {23, "OK"},         {24, "YELLOW"},    {26, "CH_UP"},      {27, "CH_DN"},    {28, "VOL_UP"},
    {29, "VOL_DN"},     {30, "UP"},        {31, "DOWN"},       {32, "LEFT"},     {33, "RIGHT"},
    {35, "GUIDE"},      {50, "HOME"},      {55, "PREV"},       {56, "NEXT"},     {65, "FWD"},
    {66, "PLAY"},       {67, "STOP"},      {68, "MENU"},       {83, "TVRADIO"},  {86, "CHECK"},
    {87, "RESOLUTION"}, {88, "EXIT"},      {90, "UHF"},        {91, "AUX"},      {92, "USB_EJECT"},
    {93, "SEARCH"},     {94, "REW"},       {98, "RECORD"},     {99, "CAPS"},     {112, "FNT_UP"},
    {113, "FNT_DOWN"},  {114, "FNT_LEFT"}, {115, "FNT_RIGHT"}, {116, "FNT_LAN"}, {117, "UTUBE"},
    {118, "WWW"},       {119, "EMAIL"},    {127, "DEL"},       {241, "POWER"},
};

// Raw code -> key code, per board; entries not listed stand for no key.
using KeyTable = std::array<uint16_t, 256>;

// Kinds 7 and 8, front model 1: the controller's own numbering (the box's
// map is the identity; front_test names rows 0 to 57 by these codes).
constexpr uint16_t kController78[] = {
    0,  1,  2,   3,  4,  5,  6,  7,  8,   9,   26,  27,  29,  28,  16,  254, 23,  68, 30, 31,
    32, 33, 88,  94, 67, 66, 65, 55, 56,  98,  127, 254, 99,  19,  22,  24,  18,  35, 86, 87,
    14, 83, 241, 50, 90, 91, 92, 93, 117, 118, 119, 112, 113, 114, 115, 116, 241, 241};

// Kinds 1 and 2, front model 1: raw codes 0 to 40 (raw 0 is the release).
constexpr uint16_t kZb70[] = {0xFF00, 241, 50, 254, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                              43,     44,  26, 27,  29, 28, 16, 23, 35, 30, 31, 32, 33, 54,
                              25,     35,  53, 51,  82, 21, 19, 22, 24, 18, 55, 56, 52};

struct RawKey {
  uint8_t raw;
  uint16_t code;
};

constexpr RawKey kInfrared[] = {{1, 241},  {2, 16},   {32, 0},   {33, 1},   {34, 2},   {35, 3},
                                {36, 4},   {37, 5},   {38, 6},   {39, 7},   {40, 8},   {41, 9},
                                {64, 26},  {65, 27},  {66, 29},  {67, 28},  {69, 16},  {70, 23},
                                {71, 68},  {73, 30},  {74, 31},  {75, 32},  {76, 33},  {78, 25},
                                {96, 64},  {97, 67},  {98, 66},  {99, 65},  {100, 55}, {101, 56},
                                {102, 52}, {112, 83}, {113, 89}, {114, 19}, {115, 22}, {116, 24},
                                {117, 18}, {118, 35}, {119, 86}, {120, 87}, {121, 14}, {128, 88}};

constexpr RawKey kModel2[] = {
    {9, 67},   {15, 23},  {25, 10}, {27, 35},  {28, 4},   {29, 0},   {31, 19}, {40, 64},
    {43, 127}, {44, 5},   {48, 48}, {49, 49},  {56, 26},  {57, 65},  {58, 22}, {60, 6},
    {61, 50},  {63, 25},  {72, 27}, {73, 66},  {74, 24},  {75, 16},  {76, 7},  {78, 30},
    {88, 28},  {89, 1},   {90, 18}, {92, 8},   {104, 29}, {105, 2},  {108, 9}, {109, 33},
    {110, 31}, {120, 69}, {121, 3}, {125, 32}, {126, 68}, {127, 254}};

// Model 2 is tested first because its table replaces the kind's own, whatever the kind. With 256
// entries, any uint8_t can index the result without a range check.
KeyTable build_table(const Board &board) {
  KeyTable t;
  t.fill(kNoKey);
  if (board.model == 2) {
    for (auto k : kModel2) t[k.raw] = k.code;
    return t;
  }
  switch (board.kind) {
    case 1:
    case 2:
      // The position is the raw code, so the digits sit four higher: raw 4 is key 0 and raw 13 is
      // key 9.
      for (size_t i = 0; i < std::size(kZb70); ++i) t[i] = kZb70[i];
      return t;
    case 3:
    case 4: {
      static constexpr uint8_t kSame[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 14, 16,
                                          18, 19, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                                          33, 35, 36, 37, 38, 41, 43, 44, 48, 49, 80, 81};
      for (auto r : kSame) t[r] = r;
      t[10] = 68;
      return t;
    }
    case 5:
    case 6:
      for (auto k : kInfrared) t[k.raw] = k.code;
      return t;
    default:
      for (size_t i = 0; i < std::size(kController78); ++i) t[i] = kController78[i];
      return t;
  }
}

// Brings typed spellings to the form used in kKeyNames: "vol-up" becomes VOL_UP, "num 5" becomes 5
// and "fntup" becomes FNT_UP. An unknown name passes through and fails at the later lookup.
std::string normalise(std::string_view key) {
  std::string s;
  for (char c : key) {
    if (c == ' ' || c == '-') c = '_';
    // toupper is undefined for negative values other than EOF, hence the step through unsigned
    // char.
    s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (s.rfind("NUM_", 0) == 0 && s.size() == 5) s = s.substr(4);
  if (s == "POWER?") s = "POWER";
  if (s.rfind("FNT_", 0) != 0 && s.rfind("FNT", 0) == 0) s = "FNT_" + s.substr(3);
  return s;
}

const char *name_of_code(uint16_t code) {
  for (auto k : kKeyNames)
    if (k.code == code) return k.name;
  return "";
}

}  // namespace

const char *source_name(Source s) { return s == Source::Remote ? "remote" : "front"; }

const char *mode_name(Mode m) {
  switch (m) {
    case Mode::Sleep: return "sleep";
    case Mode::Normal: return "normal";
    case Mode::Off: return "off";
  }
  return "?";
}

std::optional<Mode> parse_mode(std::string_view word) {
  if (word == "sleep") return Mode::Sleep;
  if (word == "normal" || word == "wake") return Mode::Normal;
  if (word == "off" || word == "power-off") return Mode::Off;
  return std::nullopt;
}

std::optional<uint8_t> raw_code_for(const Board &board, std::string_view key) {
  // Only a 0x prefix marks a raw code, so "5" is the digit key. The value has to fit a byte but is
  // not looked up in the board's table, so a code without a key is accepted too.
  if (key.size() > 2 && key[0] == '0' && (key[1] == 'x' || key[1] == 'X')) {
    auto n = parse_number(key);
    if (n && *n >= 0 && *n <= 255) return static_cast<uint8_t>(*n);
    return std::nullopt;
  }
  std::string name = normalise(key);
  const KeyTable table = build_table(board);
  for (auto k : kKeyNames) {
    if (name != k.name) continue;
    // Searching upwards makes the lowest raw code win when several give one key: on kind 7 with
    // model 1, 42, 56 and 57 all mean POWER, and 42 is returned.
    for (size_t raw = 0; raw < table.size(); ++raw)
      if (table[raw] == k.code) return static_cast<uint8_t>(raw);
  }
  return std::nullopt;
}

std::string key_name_for(const Board &board, uint8_t raw) {
  return name_of_code(build_table(board)[raw]);
}

std::vector<std::string> key_names(const Board &board) {
  std::vector<std::string> out;
  for (auto k : kKeyNames)
    if (raw_code_for(board, k.name)) out.push_back(k.name);
  return out;
}

Bytes plain_frame(uint8_t command, const Bytes &args) {
  // The length counts the whole frame: command, length byte, arguments and sum, so two arguments
  // give 5. It is a single byte and would wrap with more than 252 arguments.
  Bytes f{command, static_cast<uint8_t>(args.size() + 3)};
  f.insert(f.end(), args.begin(), args.end());
  f.push_back(sum_of(f.data(), f.size()));
  return f;
}

// Type and payload length share one byte, a nibble each, so neither may exceed 15. The check byte
// is computed from the second sync byte on, leaving out the first.
Bytes sync_frame(uint8_t type, const Bytes &payload) {
  Bytes f{wire::kSync, wire::kSyncFromPanel,
          static_cast<uint8_t>(type << 4 | (payload.size() & 0x0F))};
  f.insert(f.end(), payload.begin(), payload.end());
  f.push_back(xor_of(f.data() + 1, f.size() - 1));
  return f;
}

// A release is marked differently in each layout: a fixed code in place of the key, a flag in the
// source byte, a state byte, or the complement of the raw code. Several layouts still name the key
// let go, so `raw` matters for a release too.
Bytes encode_key(const Board &board, Source src, bool press, uint8_t raw) {
  const uint8_t source = src == Source::Remote ? wire::kSourceRemote : wire::kSourceFront;
  switch (board.dialect()) {
    case Dialect::Ir:
      return {wire::kIrMagic0, wire::kIrMagic1, press ? raw : wire::kIrReleased, 0x00};
    case Dialect::Plain7:
      if (board.model == 2) {
        // The kind-7 key frame is 5 bytes long, so with front model 2 the raw
        // code is also the checksum: byte 2 is chosen to make the sum come out.
        uint8_t state = press ? 0x00 : wire::kModel2Release;
        // The first four bytes must add up to `raw` modulo 256. For a press of raw 9 with command
        // 0x11, 9 - 17 - 5 gives 0xF3, and 0x11 + 5 + 0xF3 + 0 is 0x109, whose low byte is 9.
        uint8_t b2 = static_cast<uint8_t>(raw - wire::kKey7 - 5 - state);
        return {wire::kKey7, 5, b2, state, raw};
      }
      return plain_frame(wire::kKey7,
                         {static_cast<uint8_t>(source | (press ? 0 : wire::kReleaseNibble)), raw});
    case Dialect::Plain34:
      if (board.model == 2) {
        // Six bytes, whose check byte the box wants 0.
        return {wire::kMode7, 6, 0x00, press ? uint8_t{0x00} : wire::kModel2Release, raw, 0x00};
      }
      // Keys travel here under the command byte that kind 7 uses for its mode report, so the byte
      // has a meaning only together with the dialect.
      return plain_frame(wire::kMode7,
                         {static_cast<uint8_t>(source | (press ? 0 : wire::kReleaseNibble)), raw});
    case Dialect::Sync:
      // Kind 8 sends the source along with the code; the other Sync kinds drop it.
      if (board.kind == 8) {
        // Kind 8 names a release by the complement of the key pressed.
        return sync_frame(wire::kTypeKey, {source, press ? raw : static_cast<uint8_t>(0xFF - raw)});
      }
      // Kinds 1 and 2 report a release as raw code 0.
      return sync_frame(wire::kTypeKey, {press ? raw : uint8_t{0}});
    case Dialect::None: return {};
  }
  return {};
}

std::optional<Bytes> encode_mode(const Board &board, Mode mode) {
  switch (board.dialect()) {
    case Dialect::Plain7:
    case Dialect::Sync: {
      // Kinds 1 and 2 share the Sync dialect but have no mode report.
      if (board.kind != 7 && board.kind != 8) return std::nullopt;
      uint8_t code = mode == Mode::Sleep    ? wire::kModeSleep
                     : mode == Mode::Normal ? wire::kModeNormal
                                            : wire::kModeOff;
      if (board.kind == 8) return sync_frame(wire::kTypeStatus, {code});
      return plain_frame(wire::kMode7, {code});
    }
    case Dialect::Plain34: {
      uint8_t code = mode == Mode::Sleep    ? wire::kReport34Sleep
                     : mode == Mode::Normal ? wire::kReport34Wake
                                            : wire::kModeOff;
      return plain_frame(wire::kIdentity, {code});
    }
    default: return std::nullopt;
  }
}

}  // namespace sim
