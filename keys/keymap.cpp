// Key maps: each board's raw key codes translated to the system's key codes.
#include <array>
#include <span>
#include <cstdio>

#include "keys/keys.h"
#include "link/board.h"
#include "link/report.h"

uint32_t keys[256];

namespace {

struct KeyPair {
  uint8_t raw;
  uint8_t key;
};

// Front model 2, any board kind.
constexpr KeyPair kModel2[] = {
    {9, 67},   {15, 23},  {25, 10}, {27, 35},  {28, 4},   {29, 0},    {31, 19}, {40, 64},
    {43, 127}, {44, 5},   {48, 48}, {49, 49},  {56, 26},  {57, 65},   {58, 22}, {60, 6},
    {61, 50},  {63, 25},  {72, 27}, {73, 66},  {74, 24},  {75, 16},   {76, 7},  {78, 30},
    {88, 28},  {89, 1},   {90, 18}, {92, 8},   {104, 29}, {105, 2},   {108, 9}, {109, 33},
    {110, 31}, {120, 69}, {121, 3}, {125, 32}, {126, 68}, {127, 254},
};
static_assert(std::size(kModel2) == 38);

// Kind 3, front model 1: every raw code is its own key code, except raw 10 (MENU).
constexpr uint8_t kKind3Same[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 14, 16,
                                  18, 19, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                                  33, 35, 36, 37, 38, 41, 43, 44, 48, 49, 80, 81};
static_assert(std::size(kKind3Same) + 1 == 41);
constexpr KeyPair kKind3Menu = {10, 68};

// Kinds 1 and 2, front model 1: raw codes 0 to 40 in order.
// clang-format off
constexpr uint16_t kKind12[] = {
    kReleaseMarker, 241, 50, 254, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
    43,  44, 26, 27, 29, 28, 16, 23, 35, 30, 31, 32, 33, 54,
    25,  35, 53, 51, 82, 21, 19, 22, 24, 18, 55, 56, 52};
// clang-format on
static_assert(std::size(kKind12) == kbd_key_count);

// Kinds 5 and 6, front model 1: the infrared receiver's codes.
constexpr KeyPair kInfrared[] = {
    {1, 241},  {2, 16},   {32, 0},   {33, 1},   {34, 2},   {35, 3},   {36, 4},
    {37, 5},   {38, 6},   {39, 7},   {40, 8},   {41, 9},   {64, 26},  {65, 27},
    {66, 29},  {67, 28},  {69, 16},  {70, 23},  {71, 68},  {73, 30},  {74, 31},
    {75, 32},  {76, 33},  {78, 25},  {96, 64},  {97, 67},  {98, 66},  {99, 65},
    {100, 55}, {101, 56}, {102, 52}, {112, 83}, {113, 89}, {114, 19}, {115, 22},
    {116, 24}, {117, 18}, {118, 35}, {119, 86}, {120, 87}, {121, 14}, {128, 88},
};
static_assert(std::size(kInfrared) == 42);

void apply(std::span<const KeyPair> table) {
  for (const KeyPair &p : table) keys[p.raw] = p.key;
}

}  // namespace

void init_keys() {
  for (uint32_t &k : keys) k = kNoKey;
  if (finfo.model == 2) {
    apply(kModel2);
    return;
  }
  if (finfo.model != 1) {
    report(site::kKeyMapModel, "Can not support front model %d\n",
           static_cast<int8_t>(finfo.model));
    return;
  }
  switch (board().keymap) {
    case KeyMapIs::own_codes:
      for (uint8_t raw : kKind3Same) keys[raw] = raw;
      keys[kKind3Menu.raw] = kKind3Menu.key;
      return;
    case KeyMapIs::rows12:
      for (size_t raw = 0; raw < std::size(kKind12); ++raw) keys[raw] = kKind12[raw];
      return;
    case KeyMapIs::infrared: apply(kInfrared); return;
    case KeyMapIs::identity:
      for (size_t raw = 0; raw < std::size(keys); ++raw) keys[raw] = static_cast<uint32_t>(raw);
      return;
    case KeyMapIs::none: break;
  }
  report(site::kKeyMapKind, "Can not support stb %d\n", static_cast<int8_t>(finfo.stb));
}

// Before init_keys every raw code maps to 0, as in a fresh process.
void reset_key_map() {
  for (uint32_t &k : keys) k = 0;
}
