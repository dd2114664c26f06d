#include "service/key_paths.h"

#include "front_panel.h"
#include "service/key_names_linux.h"
#include "service/key_strokes.h"
#include "service/lircd_server.h"
#include "service/uinput_device.h"

namespace paneld {

namespace {

HeldKey held;

unsigned facts() { return frontpanel_board_facts(finfo.model, finfo.stb); }

// Input event values.
constexpr int kRelease = 0, kPress = 1, kAutorepeat = 2;

void send(const KeyStroke &s) {
  const LinuxKey *key = linux_key_of(s.code, s.remote);
  if (key == nullptr) return;
  switch (s.stroke) {
    case Stroke::Press: uinput_key(key->number, kPress); break;
    case Stroke::Repeat: uinput_key(key->number, kAutorepeat); break;
    case Stroke::Release: uinput_key(key->number, kRelease); return;
  }
  lircd_key(s.code, s.count, key->name, s.remote);
}

void send_all(std::span<const KeyStroke> strokes) {
  for (const KeyStroke &s : strokes) send(s);
}

}  // namespace

void route_key(const KeyEvent &event) {
  if (!lircd_open() && !uinput_open()) return;
  // Codes that are no key (sleep and wake requests) hold nothing down.
  if (event.press && linux_key_of(event.code, event.remote) == nullptr) return;
  KeyStroke strokes[kStrokesMax];
  send_all(std::span<const KeyStroke>(strokes, strokes_of(event, facts(), held, strokes)));
}

void route_after_turn() {
  KeyStroke strokes[kStrokesMax];
  send_all(std::span<const KeyStroke>(strokes, strokes_after_turn(bPressKey != 0, facts(), held, strokes)));
}

}  // namespace paneld
