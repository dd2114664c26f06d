// The names front_test and front_paneld give keys.
#include "front_test.h"
#include "name_pool.h"

namespace {

struct KeyNameText {
  uint16_t code;
  const char *name;
  const char *front_name;
};

// Indexed by the code MainGetKey delivers; on kind 7 that is the raw code.
constexpr KeyNameText kText[] = {
    /* 0x00 */ {0x00, "NUM_0", ""},
    /* 0x01 */ {0x01, "NUM_1", ""},
    /* 0x02 */ {0x02, "NUM_2", ""},
    /* 0x03 */ {0x03, "NUM_3", ""},
    /* 0x04 */ {0x04, "NUM_4", ""},
    /* 0x05 */ {0x05, "NUM_5", ""},
    /* 0x06 */ {0x06, "NUM_6", ""},
    /* 0x07 */ {0x07, "NUM_7", ""},
    /* 0x08 */ {0x08, "NUM_8", ""},
    /* 0x09 */ {0x09, "NUM_9", ""},
    /* 0x0A */ {0x1A, "CH_UP", "FNT UP"},
    /* 0x0B */ {0x1B, "CH_DN", "FNT DOWN"},
    /* 0x0C */ {0x1D, "VOL_DN", "FNT LEFT"},
    /* 0x0D */ {0x1C, "VOL_UP", "FNT RIGHT"},
    /* 0x0E */ {0x10, "MUTE", ""},
    /* 0x0F */ {0xFE, "NONE", ""},
    /* 0x10 */ {0x17, "OK", "FNT OK"},
    /* 0x11 */ {0x44, "MENU", "FNT MENU"},
    /* 0x12 */ {0x1E, "UP", ""},
    /* 0x13 */ {0x1F, "DOWN", ""},
    /* 0x14 */ {0x20, "LEFT", ""},
    /* 0x15 */ {0x21, "RIGHT", ""},
    /* 0x16 */ {0x58, "EXIT", "FNT EXIT"},
    /* 0x17 */ {0x5E, "REW", ""},
    /* 0x18 */ {0x43, "STOP", ""},
    /* 0x19 */ {0x42, "PLAY", ""},
    /* 0x1A */ {0x41, "FWD", ""},
    /* 0x1B */ {0x37, "PREV", ""},
    /* 0x1C */ {0x38, "NEXT", ""},
    /* 0x1D */ {0x62, "RECORD", ""},
    /* 0x1E */ {0x7F, "DEL", ""},
    /* 0x1F */ {0xFE, "NONE", ""},
    /* 0x20 */ {0x63, "CAPS", ""},
    /* 0x21 */ {0x13, "RED", ""},
    /* 0x22 */ {0x16, "GREEN", ""},
    /* 0x23 */ {0x18, "YELLOW", ""},
    /* 0x24 */ {0x12, "BLUE", ""},
    /* 0x25 */ {0x23, "GUIDE", ""},
    /* 0x26 */ {0x56, "CHECK", ""},
    /* 0x27 */ {0x57, "RESOLUTION", ""},
    /* 0x28 */ {0x0E, "INFO", ""},
    /* 0x29 */ {0x53, "TVRADIO", ""},
    /* 0x2A */ {0xF1, "POWER?", "FNT_POWER"},
    /* 0x2B */ {0x32, "Home ", ""},
    /* 0x2C */ {0x5A, "UHF ", "FNT LAN"},
    /* 0x2D */ {0x5B, "AUX ", ""},
    /* 0x2E */ {0x5C, "USB EJECT", ""},
    /* 0x2F */ {0x5D, "SEARCH", ""},
    /* 0x30 */ {0x75, "UTUBE", ""},
    /* 0x31 */ {0x76, "WWW", ""},
    /* 0x32 */ {0x77, "EMAIL", ""},
    /* 0x33 */ {0x70, "FNT UP", ""},
    /* 0x34 */ {0x71, "FNT DOWN", ""},
    /* 0x35 */ {0x72, "FNT LEFT", ""},
    /* 0x36 */ {0x73, "FNT RIGHT", ""},
    /* 0x37 */ {0x74, "FNT LAN", ""},
    /* 0x38 */ {0xF1, "POWER OFF", "POWER OFF"},
    /* 0x39 */ {0xF1, "POWER ON", "POWER ON"},
};
static_assert(sizeof kText / sizeof kText[0] == kKeyNameRows);

constexpr auto kMakeRow = [](const KeyNameText &t, auto &pool) {
  return KeyName{t.code, pool.place(t.name), pool.place(t.front_name)};
};
constexpr size_t kPoolSize = names::pack<names::kSizingRoom, KeyName>(kText, kMakeRow).pool.used;
constexpr auto kPacked = names::pack<kPoolSize, KeyName>(kText, kMakeRow);
constexpr std::array<char, kPoolSize> kPool = kPacked.pool.text;

}  // namespace

const std::array<KeyName, kKeyNameRows> key_names = kPacked.rows;
const int key_name_count = kKeyNameRows;

const char *KeyName::name() const { return kPool.data() + name_at; }
const char *KeyName::front_name() const { return kPool.data() + front_name_at; }
