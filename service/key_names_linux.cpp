// The one table from our key codes (front_test's names, app/key_names.cpp) to
// Linux input keys. The remote's column follows the printing on the remote;
// the panel's column names the panel's own buttons, which may mean another
// thing than the remote's key of the same code (the channel and volume codes
// are the panel's arrows). A code the panel has no button for reads as the
// remote's key from either side.
#include "service/key_names_linux.h"

#include <linux/input-event-codes.h>

#include <array>
#include <cstdint>

#include "front_panel.h"
#include "front_test.h"
#include "name_pool.h"

namespace paneld {

namespace {

// The name is the macro's own spelling, so name and number cannot drift apart.
// clang-format off
#define PANELD_KEY(k) LinuxKeyText{k, #k}
// clang-format on

struct LinuxKeyText {
  uint16_t number;
  const char *name;
};

// Every Linux key the table below names, each once.
constexpr LinuxKeyText kKeyText[] = {
    PANELD_KEY(KEY_0),        PANELD_KEY(KEY_1),           PANELD_KEY(KEY_2),
    PANELD_KEY(KEY_3),        PANELD_KEY(KEY_4),           PANELD_KEY(KEY_5),
    PANELD_KEY(KEY_6),        PANELD_KEY(KEY_7),           PANELD_KEY(KEY_8),
    PANELD_KEY(KEY_9),        PANELD_KEY(KEY_INFO),        PANELD_KEY(KEY_MUTE),
    PANELD_KEY(KEY_BLUE),     PANELD_KEY(KEY_RED),         PANELD_KEY(KEY_GREEN),
    PANELD_KEY(KEY_OK),       PANELD_KEY(KEY_YELLOW),      PANELD_KEY(KEY_CHANNELUP),
    PANELD_KEY(KEY_UP),       PANELD_KEY(KEY_CHANNELDOWN), PANELD_KEY(KEY_DOWN),
    PANELD_KEY(KEY_VOLUMEUP), PANELD_KEY(KEY_RIGHT),       PANELD_KEY(KEY_VOLUMEDOWN),
    PANELD_KEY(KEY_LEFT),     PANELD_KEY(KEY_EPG),         PANELD_KEY(KEY_HOMEPAGE),
    PANELD_KEY(KEY_PREVIOUS), PANELD_KEY(KEY_NEXT),        PANELD_KEY(KEY_FASTFORWARD),
    PANELD_KEY(KEY_PLAY),     PANELD_KEY(KEY_STOP),        PANELD_KEY(KEY_MENU),
    PANELD_KEY(KEY_RADIO),    PANELD_KEY(KEY_SELECT),      PANELD_KEY(KEY_ASPECT_RATIO),
    PANELD_KEY(KEY_EXIT),     PANELD_KEY(KEY_TUNER),       PANELD_KEY(KEY_CONNECT),
    PANELD_KEY(KEY_AUX),      PANELD_KEY(KEY_EJECTCD),     PANELD_KEY(KEY_SEARCH),
    PANELD_KEY(KEY_REWIND),   PANELD_KEY(KEY_RECORD),      PANELD_KEY(KEY_CAPSLOCK),
    PANELD_KEY(KEY_VIDEO),    PANELD_KEY(KEY_WWW),         PANELD_KEY(KEY_EMAIL),
    PANELD_KEY(KEY_DELETE),   PANELD_KEY(KEY_POWER),
};

#undef PANELD_KEY

constexpr auto kMakeKey = [](const LinuxKeyText &t, auto &pool) {
  return LinuxKey{t.number, pool.place(t.name)};
};
constexpr size_t kPoolSize =
    names::pack<names::kSizingRoom, LinuxKey>(kKeyText, kMakeKey).pool.used;
constexpr auto kPacked = names::pack<kPoolSize, LinuxKey>(kKeyText, kMakeKey);
constexpr std::array<char, kPoolSize> kPool = kPacked.pool.text;
constexpr auto kKeys = kPacked.rows;

constexpr uint16_t kNotOnPanel = KEY_RESERVED;

struct KeyRowText {
  uint8_t code;     // common key code
  uint16_t remote;  // Linux key numbers, named in kKeyText
  uint16_t front;   // kNotOnPanel: the panel has no button of this code
};

constexpr KeyRowText kRowText[] = {
    {0x00, KEY_0, kNotOnPanel},             // NUM_0
    {0x01, KEY_1, kNotOnPanel},             // NUM_1
    {0x02, KEY_2, kNotOnPanel},             // NUM_2
    {0x03, KEY_3, kNotOnPanel},             // NUM_3
    {0x04, KEY_4, kNotOnPanel},             // NUM_4
    {0x05, KEY_5, kNotOnPanel},             // NUM_5
    {0x06, KEY_6, kNotOnPanel},             // NUM_6
    {0x07, KEY_7, kNotOnPanel},             // NUM_7
    {0x08, KEY_8, kNotOnPanel},             // NUM_8
    {0x09, KEY_9, kNotOnPanel},             // NUM_9
    {0x0E, KEY_INFO, kNotOnPanel},          // INFO
    {0x10, KEY_MUTE, kNotOnPanel},          // MUTE
    {0x12, KEY_BLUE, kNotOnPanel},          // BLUE
    {0x13, KEY_RED, kNotOnPanel},           // RED
    {0x16, KEY_GREEN, kNotOnPanel},         // GREEN
    {0x17, KEY_OK, KEY_OK},                 // OK, FNT OK
    {0x18, KEY_YELLOW, kNotOnPanel},        // YELLOW
    {0x1A, KEY_CHANNELUP, KEY_UP},          // CH_UP, FNT UP
    {0x1B, KEY_CHANNELDOWN, KEY_DOWN},      // CH_DN, FNT DOWN
    {0x1C, KEY_VOLUMEUP, KEY_RIGHT},        // VOL_UP, FNT RIGHT
    {0x1D, KEY_VOLUMEDOWN, KEY_LEFT},       // VOL_DN, FNT LEFT
    {0x1E, KEY_UP, kNotOnPanel},            // UP
    {0x1F, KEY_DOWN, kNotOnPanel},          // DOWN
    {0x20, KEY_LEFT, kNotOnPanel},          // LEFT
    {0x21, KEY_RIGHT, kNotOnPanel},         // RIGHT
    {0x23, KEY_EPG, kNotOnPanel},           // GUIDE
    {0x32, KEY_HOMEPAGE, kNotOnPanel},      // Home
    {0x37, KEY_PREVIOUS, kNotOnPanel},      // PREV
    {0x38, KEY_NEXT, kNotOnPanel},          // NEXT
    {0x41, KEY_FASTFORWARD, kNotOnPanel},   // FWD
    {0x42, KEY_PLAY, kNotOnPanel},          // PLAY
    {0x43, KEY_STOP, kNotOnPanel},          // STOP
    {0x44, KEY_MENU, KEY_MENU},             // MENU, FNT MENU
    {0x53, KEY_RADIO, kNotOnPanel},         // TVRADIO
    {0x56, KEY_SELECT, kNotOnPanel},        // CHECK
    {0x57, KEY_ASPECT_RATIO, kNotOnPanel},  // RESOLUTION
    {0x58, KEY_EXIT, KEY_EXIT},             // EXIT, FNT EXIT
    {0x5A, KEY_TUNER, KEY_CONNECT},         // UHF, FNT LAN
    {0x5B, KEY_AUX, kNotOnPanel},           // AUX
    {0x5C, KEY_EJECTCD, kNotOnPanel},       // USB EJECT
    {0x5D, KEY_SEARCH, kNotOnPanel},        // SEARCH
    {0x5E, KEY_REWIND, kNotOnPanel},        // REW
    {0x62, KEY_RECORD, kNotOnPanel},        // RECORD
    {0x63, KEY_CAPSLOCK, kNotOnPanel},      // CAPS
    {0x70, KEY_UP, KEY_UP},                 // FNT UP
    {0x71, KEY_DOWN, KEY_DOWN},             // FNT DOWN
    {0x72, KEY_LEFT, KEY_LEFT},             // FNT LEFT
    {0x73, KEY_RIGHT, KEY_RIGHT},           // FNT RIGHT
    {0x74, KEY_CONNECT, KEY_CONNECT},       // FNT LAN
    {0x75, KEY_VIDEO, kNotOnPanel},         // UTUBE
    {0x76, KEY_WWW, kNotOnPanel},           // WWW
    {0x77, KEY_EMAIL, kNotOnPanel},         // EMAIL
    {0x7F, KEY_DELETE, kNotOnPanel},        // DEL
    {0xF1, KEY_POWER, KEY_POWER},           // POWER?, FNT_POWER, POWER OFF, POWER ON
};

// The rows the program keeps: places in kKeys, a byte each.
constexpr uint8_t kNoPlace = 0xFF;
constexpr size_t kKeyCount = sizeof kKeyText / sizeof kKeyText[0];
static_assert(kKeyCount < kNoPlace);

struct KeyRow {
  uint8_t code;
  uint8_t remote;
  uint8_t front;  // kNoPlace: the panel has no button of this code
};

constexpr uint8_t place_of(uint16_t number) {
  for (size_t i = 0; i < kKeyCount; ++i)
    if (kKeyText[i].number == number) return static_cast<uint8_t>(i);
  return kNoPlace;
}

// A place is found in kKeyText and used in kKeys: the packing keeps the order.
constexpr bool places_agree() {
  for (size_t i = 0; i < kKeyCount; ++i)
    if (kKeys[i].number != kKeyText[i].number) return false;
  return true;
}
static_assert(places_agree(), "kKeys is not in kKeyText's order");

constexpr auto kRows = [] {
  std::array<KeyRow, sizeof kRowText / sizeof kRowText[0]> rows{};
  for (size_t i = 0; i < rows.size(); ++i)
    rows[i] = {kRowText[i].code, place_of(kRowText[i].remote), place_of(kRowText[i].front)};
  return rows;
}();

constexpr bool every_key_named() {
  for (const KeyRowText &row : kRowText)
    if (place_of(row.remote) == kNoPlace ||
        (row.front != kNotOnPanel && place_of(row.front) == kNoPlace))
      return false;
  return true;
}
static_assert(every_key_named(), "a row names a Linux key that kKeyText lacks");

const KeyRow *row_of(int code) {
  for (const KeyRow &row : kRows)
    if (row.code == code) return &row;
  return nullptr;
}

constexpr uint32_t kNoKey = FRONTPANEL_NO_KEY;

// The common code a raw code of the map delivers, -1 for none.
int common_code(int raw, bool raw_codes) {
  const uint32_t entry = keys[raw];
  if (entry == kNoKey || entry > FRONTPANEL_CODE_MASK) return -1;
  if (!raw_codes) return static_cast<int>(entry);
  return raw < key_name_count ? key_names[raw].code : -1;
}

bool listed(std::span<const BoardKey> keys_so_far, int code) {
  for (const BoardKey &k : keys_so_far)
    if (k.code == code) return true;
  return false;
}

}  // namespace

const char *LinuxKey::name() const { return kPool.data() + name_at; }

const LinuxKey *linux_key_of(int code, bool remote) {
  const KeyRow *row = row_of(code);
  if (row == nullptr) return nullptr;
  return &kKeys[!remote && row->front != kNoPlace ? row->front : row->remote];
}

size_t board_keys(bool remote, std::span<BoardKey> out) {
  const unsigned facts = frontpanel_board_facts(finfo.model, finfo.stb);
  const bool raw_codes = (facts & FRONTPANEL_RAW_CODES) != 0;
  size_t n = 0;
  for (int raw = 0; raw < 256 && n < out.size(); ++raw) {
    const int code = common_code(raw, raw_codes);
    const KeyRow *row = code < 0 ? nullptr : row_of(code);
    if (row == nullptr || listed(out.first(n), code)) continue;
    const uint8_t place = remote ? row->remote : row->front;
    if (place == kNoPlace) continue;
    out[n++] = {code, &kKeys[place]};
  }
  return n;
}

}  // namespace paneld
