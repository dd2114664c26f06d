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
  lircd_key(s.code, s.count, key->name(), s.remote);
}

bool is_mode_report(int value, unsigned facts) {
  const int raw = value & FRONTPANEL_CODE_MASK;
  return (facts & FRONTPANEL_RAW_CODES) != 0 &&
         (raw == FRONTPANEL_REPORT_SLEEP || raw == FRONTPANEL_REPORT_NORMAL);
}

void send_all(std::span<const KeyStroke> strokes) {
  for (const KeyStroke &s : strokes) send(s);
}

}  // namespace

void route_key(int value, const KeyEvent &event) {
  if (!lircd_open() && !uinput_open()) return;
  // Codes that are no key (sleep and wake requests) hold nothing down.
  if (event.press && linux_key_of(event.code, event.remote) == nullptr) return;
  unsigned told = facts();
  // The controller's report that the box went to sleep or woke reads as the
  // power key, but no release ever follows it: a press alone.
  if (is_mode_report(value, told)) told &= ~(FRONTPANEL_EVENT_KINDS | FRONTPANEL_INFRARED);
  KeyStroke strokes[kStrokesMax];
  send_all(std::span<const KeyStroke>(strokes, strokes_of(event, told, held, strokes)));
}

void route_after_turn() {
  KeyStroke strokes[kStrokesMax];
  send_all(std::span<const KeyStroke>(strokes,
                                      strokes_after_turn(bPressKey != 0, facts(), held, strokes)));
}

}  // namespace paneld
