// The one table from our key codes (front_test's names, app/key_names.cpp) to
// Linux input keys. The remote's column follows the printing on the remote;
// the panel's column names the panel's own buttons, which may mean another
// thing than the remote's key of the same code (the channel and volume codes
// are the panel's arrows). A code the panel has no button for reads as the
// remote's key from either side.
#include "service/key_names_linux.h"

#include <linux/input-event-codes.h>

#include <cstdint>

#include "front_panel.h"
#include "front_test.h"

namespace paneld {

namespace {

// The name is the macro's own spelling, so name and number cannot drift apart.
#define PANELD_KEY(k) LinuxKey{#k, k}

struct KeyRow {
  uint8_t code;  // common key code
  LinuxKey remote;
  LinuxKey front;  // name null: not one of the panel's buttons
};

constexpr LinuxKey kNone{nullptr, 0};

constexpr KeyRow kRows[] = {
    {0x00, PANELD_KEY(KEY_0), kNone},            // NUM_0
    {0x01, PANELD_KEY(KEY_1), kNone},            // NUM_1
    {0x02, PANELD_KEY(KEY_2), kNone},            // NUM_2
    {0x03, PANELD_KEY(KEY_3), kNone},            // NUM_3
    {0x04, PANELD_KEY(KEY_4), kNone},            // NUM_4
    {0x05, PANELD_KEY(KEY_5), kNone},            // NUM_5
    {0x06, PANELD_KEY(KEY_6), kNone},            // NUM_6
    {0x07, PANELD_KEY(KEY_7), kNone},            // NUM_7
    {0x08, PANELD_KEY(KEY_8), kNone},            // NUM_8
    {0x09, PANELD_KEY(KEY_9), kNone},            // NUM_9
    {0x0E, PANELD_KEY(KEY_INFO), kNone},         // INFO
    {0x10, PANELD_KEY(KEY_MUTE), kNone},         // MUTE
    {0x12, PANELD_KEY(KEY_BLUE), kNone},         // BLUE
    {0x13, PANELD_KEY(KEY_RED), kNone},          // RED
    {0x16, PANELD_KEY(KEY_GREEN), kNone},        // GREEN
    {0x17, PANELD_KEY(KEY_OK), PANELD_KEY(KEY_OK)},           // OK, FNT OK
    {0x18, PANELD_KEY(KEY_YELLOW), kNone},       // YELLOW
    {0x1A, PANELD_KEY(KEY_CHANNELUP), PANELD_KEY(KEY_UP)},       // CH_UP, FNT UP
    {0x1B, PANELD_KEY(KEY_CHANNELDOWN), PANELD_KEY(KEY_DOWN)},   // CH_DN, FNT DOWN
    {0x1C, PANELD_KEY(KEY_VOLUMEUP), PANELD_KEY(KEY_RIGHT)},     // VOL_UP, FNT RIGHT
    {0x1D, PANELD_KEY(KEY_VOLUMEDOWN), PANELD_KEY(KEY_LEFT)},    // VOL_DN, FNT LEFT
    {0x1E, PANELD_KEY(KEY_UP), kNone},           // UP
    {0x1F, PANELD_KEY(KEY_DOWN), kNone},         // DOWN
    {0x20, PANELD_KEY(KEY_LEFT), kNone},         // LEFT
    {0x21, PANELD_KEY(KEY_RIGHT), kNone},        // RIGHT
    {0x23, PANELD_KEY(KEY_EPG), kNone},          // GUIDE
    {0x32, PANELD_KEY(KEY_HOMEPAGE), kNone},     // Home
    {0x37, PANELD_KEY(KEY_PREVIOUS), kNone},     // PREV
    {0x38, PANELD_KEY(KEY_NEXT), kNone},         // NEXT
    {0x41, PANELD_KEY(KEY_FASTFORWARD), kNone},  // FWD
    {0x42, PANELD_KEY(KEY_PLAY), kNone},         // PLAY
    {0x43, PANELD_KEY(KEY_STOP), kNone},         // STOP
    {0x44, PANELD_KEY(KEY_MENU), PANELD_KEY(KEY_MENU)},         // MENU, FNT MENU
    {0x53, PANELD_KEY(KEY_RADIO), kNone},        // TVRADIO
    {0x56, PANELD_KEY(KEY_SELECT), kNone},       // CHECK
    {0x57, PANELD_KEY(KEY_ASPECT_RATIO), kNone}, // RESOLUTION
    {0x58, PANELD_KEY(KEY_EXIT), PANELD_KEY(KEY_EXIT)},         // EXIT, FNT EXIT
    {0x5A, PANELD_KEY(KEY_TUNER), PANELD_KEY(KEY_CONNECT)},      // UHF, FNT LAN
    {0x5B, PANELD_KEY(KEY_AUX), kNone},          // AUX
    {0x5C, PANELD_KEY(KEY_EJECTCD), kNone},      // USB EJECT
    {0x5D, PANELD_KEY(KEY_SEARCH), kNone},       // SEARCH
    {0x5E, PANELD_KEY(KEY_REWIND), kNone},       // REW
    {0x62, PANELD_KEY(KEY_RECORD), kNone},       // RECORD
    {0x63, PANELD_KEY(KEY_CAPSLOCK), kNone},     // CAPS
    {0x70, PANELD_KEY(KEY_UP), PANELD_KEY(KEY_UP)},           // FNT UP
    {0x71, PANELD_KEY(KEY_DOWN), PANELD_KEY(KEY_DOWN)},         // FNT DOWN
    {0x72, PANELD_KEY(KEY_LEFT), PANELD_KEY(KEY_LEFT)},         // FNT LEFT
    {0x73, PANELD_KEY(KEY_RIGHT), PANELD_KEY(KEY_RIGHT)},        // FNT RIGHT
    {0x74, PANELD_KEY(KEY_CONNECT), PANELD_KEY(KEY_CONNECT)},      // FNT LAN
    {0x75, PANELD_KEY(KEY_VIDEO), kNone},        // UTUBE
    {0x76, PANELD_KEY(KEY_WWW), kNone},          // WWW
    {0x77, PANELD_KEY(KEY_EMAIL), kNone},        // EMAIL
    {0x7F, PANELD_KEY(KEY_DELETE), kNone},       // DEL
    {0xF1, PANELD_KEY(KEY_POWER), PANELD_KEY(KEY_POWER)},        // POWER?, FNT_POWER, POWER OFF, POWER ON
};

#undef PANELD_KEY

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

const LinuxKey *linux_key_of(int code, bool remote) {
  const KeyRow *row = row_of(code);
  if (row == nullptr) return nullptr;
  if (!remote && row->front.name != nullptr) return &row->front;
  return &row->remote;
}

size_t board_keys(bool remote, std::span<BoardKey> out) {
  const unsigned facts = frontpanel_board_facts(finfo.model, finfo.stb);
  const bool raw_codes = (facts & FRONTPANEL_RAW_CODES) != 0;
  size_t n = 0;
  for (int raw = 0; raw < 256 && n < out.size(); ++raw) {
    const int code = common_code(raw, raw_codes);
    const KeyRow *row = code < 0 ? nullptr : row_of(code);
    if (row == nullptr || listed(out.first(n), code)) continue;
    const LinuxKey *key = remote ? &row->remote : &row->front;
    if (key->name == nullptr) continue;
    out[n++] = {code, key};
  }
  return n;
}

}  // namespace paneld
