// The board table and the facts of each frame family.
#include "link/board.h"

#include <array>

#include "link/link.h"
#include "link/report.h"
#include "link/sites.h"

FrontInfo finfo;
const char ir_device_path[] = "/dev/ir";
const char serial_device_path[] = "/dev/ttyS1";

namespace {

inline constexpr uint8_t kMinFrameShort = 4;
inline constexpr uint8_t kMinFrameLong = 5;

// Kind 1's remote has its own EXIT key; the others end on EXIT or BACK.
inline constexpr uint8_t kExitKind1 = 21;
inline constexpr uint8_t kExitKey = 18;
inline constexpr uint8_t kBackKey = 36;

// clang-format off
//  kind  family             device            least frame     key map             exit keys
constexpr std::array<BoardKind, 9> kBoards = {{
    {0, Family::none,     DeviceIs::keep,     kMinFrameLong,  KeyMapIs::none,      {kExitKey, kBackKey}},
    {1, Family::sync12,   DeviceIs::serial,   kMinFrameLong,  KeyMapIs::rows12,    {kExitKind1, kExitKind1}},
    {2, Family::sync12,   DeviceIs::serial,   kMinFrameLong,  KeyMapIs::rows12,    {kExitKey, kBackKey}},
    {3, Family::plain34,  DeviceIs::serial,   kMinFrameLong,  KeyMapIs::own_codes, {kExitKey, kBackKey}},
    {4, Family::plain34,  DeviceIs::serial,   kMinFrameLong,  KeyMapIs::none,      {kExitKey, kBackKey}},
    {5, Family::infrared, DeviceIs::infrared, kMinFrameLong,  KeyMapIs::infrared,  {kExitKey, kBackKey}},
    {6, Family::infrared, DeviceIs::infrared, kMinFrameLong,  KeyMapIs::infrared,  {kExitKey, kBackKey}},
    {7, Family::plain7,   DeviceIs::serial,   kMinFrameShort, KeyMapIs::identity,  {kExitKey, kBackKey}},
    {8, Family::sync8,    DeviceIs::serial,   kMinFrameLong,  KeyMapIs::identity,  {kExitKey, kBackKey}},
}};
// clang-format on

// 9600 8O1 for the plain controllers, 19200 8N1 for kind 8, and for kinds 1
// and 2 a fresh 19200 8N2 that ignores the modem lines.
constexpr LineSettings kPlainLine{LineStyle::raw, B9600, CS8 | PARENB | PARODD, 0};
constexpr LineSettings kSync8Line{LineStyle::raw, B19200, CS8, PARENB | PARODD};
constexpr LineSettings kSync12Line{LineStyle::replace, B19200, CS8 | CSTOPB | CREAD | CLOCAL, 0};
constexpr LineSettings kNoLine{LineStyle::keep, 0, 0, 0};

// Indexed by Family.
// clang-format off
//  frames         sums all  line         drops foreign  carry kind  skip init  identifies
constexpr std::array<FamilyTraits, kFamilyCount> kFamilies = {{
    {Frames::none,  false, kNoLine,     false,         false, false, false},  // none
    {Frames::plain, false, kPlainLine,  false,         false, false, false},  // plain34
    {Frames::plain, true,  kPlainLine,  true,          true,  true,  true},   // plain7
    {Frames::sync,  false, kSync12Line, false,         false, false, false},  // sync12
    {Frames::sync,  false, kSync8Line,  false,         true,  true,  true},   // sync8
    {Frames::none,  false, kNoLine,     false,         false, false, false},  // infrared
}};
// clang-format on

static_assert([] {
  for (size_t i = 0; i < kBoards.size(); ++i)
    if (kBoards[i].stb != i) return false;
  return true;
}());

// What a caller may ask of each row, by front model (1, 2): worked out when
// the library is built, as a byte a kind costs the box less code than asking
// the tables at run time. Front model 2 is the same panel on every kind: its
// own key map, on the serial line.
constexpr std::array<std::array<uint8_t, kBoards.size()>, 2> kFacts = [] {
  std::array<std::array<uint8_t, kBoards.size()>, 2> facts{};
  for (const BoardKind &row : kBoards) {
    if (row.family == Family::none) continue;
    unsigned f = FRONTPANEL_BOARD_KNOWN;
    const FamilyTraits &family = kFamilies[static_cast<size_t>(row.family)];
    if (family.events_carry_kind) f |= FRONTPANEL_EVENT_KINDS;
    if (family.identifies && family.frames == Frames::plain) f |= FRONTPANEL_ANSWERS;
    facts[1][row.stb] = static_cast<uint8_t>(f);
    if (row.keymap == KeyMapIs::identity) f |= FRONTPANEL_RAW_CODES;
    if (row.device == DeviceIs::infrared) f |= FRONTPANEL_INFRARED;
    facts[0][row.stb] = static_cast<uint8_t>(f);
  }
  return facts;
}();

const char *device_path(DeviceIs device) {
  switch (device) {
    case DeviceIs::serial: return serial_device_path;
    case DeviceIs::infrared: return ir_device_path;
    case DeviceIs::keep: break;
  }
  return finfo.path;
}

}  // namespace

const BoardKind &board_of(int stb) {
  return stb > 0 && static_cast<size_t>(stb) < kBoards.size() ? kBoards[stb] : kBoards[0];
}

const BoardKind &board() { return board_of(finfo.stb); }

const FamilyTraits &traits() { return kFamilies[static_cast<size_t>(board().family)]; }

// Front model 2 is the same panel on every kind: serial, short frames.
void choose_board(int model, int stb) {
  finfo.model = static_cast<uint8_t>(model);
  finfo.stb = static_cast<uint8_t>(stb);
  switch (model) {
    case 2:
      finfo.min_frame = kMinFrameShort;
      finfo.path = serial_device_path;
      return;
    case 1: {
      // The kind as asked, not as stored: a number past 255 names no device
      // even where its low byte would.
      const BoardKind &row = board_of(stb);
      finfo.min_frame = row.min_frame;
      finfo.path = device_path(row.device);
      return;
    }
    default: report(site::kUnknownFrontModel, "Unknown front model\n");
  }
}

unsigned frontpanel_board_facts(int model, int stb) {
  const unsigned m = static_cast<unsigned>(model) - 1u;
  const unsigned k = static_cast<unsigned>(stb);
  return m < kFacts.size() && k < kFacts[0].size() ? kFacts[m][k] : 0;
}

void reset_board_state() { finfo = {}; }
