/*
 * Translates bytes typed in a terminal into actions and describes the keys for the user. One
 * table, kBindings, drives both read_keyboard and keyboard_help, so a labelled row added there
 * works and is listed at once; keyboard_summary is fixed text and has to be kept in step by hand.
 * No state survives a call, so an escape sequence must arrive whole in one buffer to match.
 */
#include "keyboard.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {

struct Binding {
  const char *input;  // bytes from the terminal
  // Null keeps the row out of the help; a labelled row speaks for it, as "0-9" does for 1 to 9.
  const char *label;  // as --help shows it
  KeyAction action;
};

constexpr KeyAction remote(const char *key) {
  return {KeyAction::Type::PanelKey, Source::Remote, key, Mode::Normal};
}
constexpr KeyAction front(const char *key) {
  return {KeyAction::Type::PanelKey, Source::Front, key, Mode::Normal};
}
// The source and the key only fill their fields: action_text reads just the mode for a ModeReport.
constexpr KeyAction report(Mode m) { return {KeyAction::Type::ModeReport, Source::Remote, "", m}; }

// Case tells letters apart: m is the remote's MENU, M the front panel's.
constexpr Binding kBindings[] = {
    {"0", "0-9", remote("0")},
    {"1", nullptr, remote("1")},
    {"2", nullptr, remote("2")},
    {"3", nullptr, remote("3")},
    {"4", nullptr, remote("4")},
    {"5", nullptr, remote("5")},
    {"6", nullptr, remote("6")},
    {"7", nullptr, remote("7")},
    {"8", nullptr, remote("8")},
    {"9", nullptr, remote("9")},
    {"\x1b[A", "Up", remote("UP")},
    {"\x1b[B", "Down", remote("DOWN")},
    {"\x1b[D", "Left", remote("LEFT")},
    {"\x1b[C", "Right", remote("RIGHT")},
    {"\r", "Enter", remote("OK")},
    {"\n", nullptr, remote("OK")},
    {"\x1b[5~", "PgUp or ]", remote("CH_UP")},
    {"]", nullptr, remote("CH_UP")},
    {"\x1b[6~", "PgDn or [", remote("CH_DN")},
    {"[", nullptr, remote("CH_DN")},
    {"+", "+", remote("VOL_UP")},
    {"-", "-", remote("VOL_DN")},
    {"p", "p", remote("POWER")},
    {"m", "m", remote("MENU")},
    {"x", "x", remote("EXIT")},
    {"i", "i", remote("INFO")},
    {"g", "g", remote("GUIDE")},
    {"u", "u", remote("MUTE")},
    {"r", "r", remote("RED")},
    {"t", "t", remote("GREEN")},
    {"y", "y", remote("YELLOW")},
    {"b", "b", remote("BLUE")},
    {"W", "W", front("CH_UP")},
    {"S", "S", front("CH_DN")},
    {"A", "A", front("VOL_DN")},
    {"D", "D", front("VOL_UP")},
    {"O", "O", front("OK")},
    {"M", "M", front("MENU")},
    {"X", "X", front("EXIT")},
    {"P", "P", front("POWER")},
    {"z", "z", report(Mode::Sleep)},
    {"n", "n", report(Mode::Normal)},
    {"k", "k", report(Mode::Off)},
    {"q", "q or Ctrl-C", {KeyAction::Type::Quit, Source::Remote, "", Mode::Normal}},
};

std::string action_text(const KeyAction &a) {
  switch (a.type) {
    case KeyAction::Type::PanelKey: return std::string(source_name(a.source)) + " " + a.key;
    case KeyAction::Type::ModeReport: return std::string("mode report: ") + mode_name(a.mode);
    case KeyAction::Type::Quit: return "quit";
  }
  return "";
}

}  // namespace

std::vector<KeyAction> read_keyboard(const uint8_t *data, size_t size) {
  std::vector<KeyAction> out;
  size_t i = 0;
  while (i < size) {
    const Binding *best = nullptr;
    size_t best_len = 0;
    for (const auto &b : kBindings) {
      size_t len = std::strlen(b.input);
      // The longest match wins, whatever the order of the table. The test against `size - i` comes
      // before memcmp, which would otherwise read past the buffer.
      if (len > best_len && len <= size - i && std::memcmp(data + i, b.input, len) == 0) {
        best = &b;
        best_len = len;
      }
    }
    if (best == nullptr) {
      // An unbound escape sequence is skipped whole.
      if (data[i] == 0x1b) {
        // Skips up to the final byte, 0x40 to 0x7E; '[' lies in that range but opens the sequence.
        // ESC [ 3 ~ is dropped through its '~'; otherwise '[' and '3' would count as CH_DN and the
        // digit 3.
        ++i;
        while (i < size && !(data[i] >= 0x40 && data[i] <= 0x7E && data[i] != '[')) ++i;
      }
      ++i;
      continue;
    }
    out.push_back(best->action);
    i += best_len;
  }
  return out;
}

std::string keyboard_help() {
  std::string s;
  for (const auto &b : kBindings) {
    if (b.label == nullptr) continue;
    std::string what = action_text(b.action);
    // The row's own action would name the digit 0 alone.
    if (std::strcmp(b.label, "0-9") == 0) what = "remote 0-9";
    // Pads labels to 14 columns: "Up" gets 12 spaces, and a label of 13 or more characters still
    // gets one.
    s += "  " + std::string(b.label) +
         std::string(b.label ? 14 - std::min<size_t>(13, std::strlen(b.label)) : 0, ' ') + what +
         "\n";
  }
  return s;
}

std::string keyboard_summary() {
  return "0-9 arrows Enter=OK [ ]=CH +-=VOL p=POWER m=MENU x=EXIT | front: WASD O M X P | z/n/k=mode | q=quit";
}

}  // namespace sim
