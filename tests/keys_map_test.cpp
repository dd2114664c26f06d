// init_keys: the key map of each front model and board kind.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "keys/keys.h"

namespace {

// Selects a board, builds its map into the global keys table and returns what was printed to
// standard error. The numbers are narrowed to a byte, so 200 is stored as 200 but may be printed
// as -56.
std::string build_map(int model, int stb) {
  finfo.model = static_cast<uint8_t>(model);
  finfo.stb = static_cast<uint8_t>(stb);
  // Capturing starts before init_keys, or its message would escape.
  StdCapture cap;
  init_keys();
  return cap.err();
}

// Counts the entries other than 254. Key 0 counts as a key, as several maps have a raw code that
// gives 0.
int entries_with_a_key() {
  int n = 0;
  for (uint32_t k : keys) n += k != kNoKey ? 1 : 0;
  return n;
}

// A map is checked by its total and by samples: the samples catch wrong values, and the total
// catches entries added or lost elsewhere.
struct MapCase {
  const char *name;
  int model, stb;
  int with_key;  // entries that are not 254
  // Entries that tell the tables apart, checked against the published tables.
  std::vector<std::pair<int, uint32_t>> entries;
};

class KeyMap : public testing::TestWithParam<MapCase> {};

// The builder must also be silent: a supported board prints nothing to standard error.
TEST_P(KeyMap, Entries) {
  const MapCase &c = GetParam();
  EXPECT_EQ(build_map(c.model, c.stb), "");
  EXPECT_EQ(entries_with_a_key(), c.with_key);
  // The raw code is added to the message, since the two compared values alone would not say which
  // entry is wrong.
  for (const auto &[raw, key] : c.entries) EXPECT_EQ(keys[raw], key) << "raw " << raw;
}

// Values are wider than a byte: kinds 1 and 2 map raw 0 to 0xFF00. A key may also have several raw
// codes, such as 35 for raw 22 and 29 on kind 1, so the map can't be read backwards.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMap,
    testing::Values(
        // 38 entries, one of them (raw 127) mapping to no key.
        MapCase{"Model2",
                2,
                3,
                37,
                {{9, 67},
                 {29, 0},
                 {43, 127},
                 {48, 48},
                 {49, 49},
                 {56, 26},
                 {57, 65},
                 {61, 50},
                 {104, 29},
                 {126, 68},
                 {127, 254},
                 {0, 254},
                 {10, 254}}},
        MapCase{"Model2OnKind7", 2, 7, 37, {{56, 26}, {57, 65}, {10, 254}, {200, 254}}},
        MapCase{"Kind3",
                1,
                3,
                41,
                {{10, 68},
                 {0, 0},
                 {9, 9},
                 {11, 11},
                 {13, 254},
                 {20, 254},
                 {34, 254},
                 {35, 35},
                 {39, 254},
                 {41, 41},
                 {48, 48},
                 {49, 49},
                 {81, 81},
                 {82, 254},
                 {200, 254}}},
        // 41 entries, raw 3 mapping to no key.
        MapCase{"Kind1",
                1,
                1,
                40,
                {{0, 0xFF00},
                 {1, 241},
                 {2, 50},
                 {3, 254},
                 {4, 0},
                 {13, 9},
                 {14, 43},
                 {22, 35},
                 {29, 35},
                 {32, 82},
                 {40, 52},
                 {41, 254}}},
        MapCase{"Kind2", 1, 2, 40, {{0, 0xFF00}, {21, 23}, {40, 52}}},
        MapCase{"Infrared5",
                1,
                5,
                42,
                {{1, 241},
                 {2, 16},
                 {32, 0},
                 {41, 9},
                 {64, 26},
                 {67, 28},
                 {68, 254},
                 {69, 16},
                 {76, 33},
                 {77, 254},
                 {102, 52},
                 {112, 83},
                 {121, 14},
                 {128, 88},
                 {129, 254}}},
        MapCase{"Infrared6", 1, 6, 42, {{64, 26}, {128, 88}}},
        // The identity: every entry but 254 itself is a key.
        MapCase{"Kind7", 1, 7, 255, {{0, 0}, {10, 10}, {56, 56}, {255, 255}}},
        MapCase{"Kind8", 1, 8, 255, {{200, 200}, {42, 42}}}),
    [](const auto &info) { return std::string(info.param.name); });

// A board without a map and the one line that init_keys prints for it.
struct Unsupported {
  int model, stb;
  const char *err;
};

class KeyMapUnsupported : public testing::TestWithParam<Unsupported> {};

// Shows that an unsupported board ends with an empty map and not with the one built before it.
TEST_P(KeyMapUnsupported, AllNoKeyWithAMessage) {
  // Kind 7 fills 255 of the 256 entries first. Starting from an empty table, the count of 0 below
  // would prove nothing.
  EXPECT_EQ(build_map(1, 7), "");
  EXPECT_EQ(build_map(GetParam().model, GetParam().stb), GetParam().err);
  EXPECT_EQ(entries_with_a_key(), 0);
}

// Uses the numbers before they are narrowed, so the last row is Model255Kind3. A name with the
// printed -1 would hold a minus sign, which GoogleTest does not allow.
std::string unsupported_name(const testing::TestParamInfo<Unsupported> &info) {
  return "Model" + std::to_string(info.param.model) + "Kind" + std::to_string(info.param.stb);
}

// With model 1 the kind is at fault and number 499 is printed; with the other models the model is
// named under 503, even for kinds 3 and 7, which model 1 supports. Both values are printed as
// signed bytes: 200 - 256 = -56 and 255 - 256 = -1.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMapUnsupported,
    testing::Values(Unsupported{1, 4, "F_init_keys:499 Can not support stb 4\n"},
                    Unsupported{1, 0, "F_init_keys:499 Can not support stb 0\n"},
                    Unsupported{1, 9, "F_init_keys:499 Can not support stb 9\n"},
                    Unsupported{1, 200, "F_init_keys:499 Can not support stb -56\n"},
                    Unsupported{3, 7, "F_init_keys:503 Can not support front model 3\n"},
                    Unsupported{0, 3, "F_init_keys:503 Can not support front model 0\n"},
                    Unsupported{255, 3, "F_init_keys:503 Can not support front model -1\n"}),
    unsupported_name);

// Goes from kind 5 to kind 3, whose map has no entry for raw 64 or 128. Anything found there would
// be a leftover.
TEST(KeyMapRebuild, LeavesNothingOfTheEarlierTable) {
  build_map(1, 5);
  // Makes sure the entry was filled in the first place; otherwise its absence below would mean
  // nothing.
  ASSERT_EQ(keys[128], 88u);
  build_map(1, 3);
  EXPECT_EQ(keys[128], 254u);
  EXPECT_EQ(keys[64], 254u);
  // The same total as for kind 3 built alone, so no other entry survived either.
  EXPECT_EQ(entries_with_a_key(), 41);
}

}  // namespace
