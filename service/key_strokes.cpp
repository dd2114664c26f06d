/*
 * Turns key events into press, repeat and release strokes, judged against the one HeldKey the
 * caller passes to both functions. strokes_of handles each event; strokes_after_turn supplies the
 * release on boards that tell only whether the line still holds a key. Whatever is down goes up
 * before another key goes down, so at most one key is held.
 */
#include "service/key_strokes.h"

#include "front_panel.h"

namespace paneld {

namespace {

enum class Telling : unsigned char { Releases, Holding, PressAlone };

// Event kinds win when both facts are set.
Telling telling_of(unsigned facts) {
  if ((facts & FRONTPANEL_EVENT_KINDS) != 0) return Telling::Releases;
  if ((facts & FRONTPANEL_INFRARED) != 0) return Telling::Holding;
  return Telling::PressAlone;
}

KeyStroke release_of(HeldKey &held) {
  held.down = false;
  return {held.code, held.remote, Stroke::Release, held.count};
}

bool same_key(const HeldKey &held, const KeyEvent &event) {
  return held.down && held.code == event.code && held.remote == event.remote;
}

}  // namespace

size_t strokes_of(const KeyEvent &event, unsigned facts, HeldKey &held,
                  std::span<KeyStroke, kStrokesMax> out) {
  const Telling telling = telling_of(facts);
  size_t n = 0;
  if (!event.press) {
    // A release tells the last key posted; whatever is down goes up.
    if (held.down) out[n++] = release_of(held);
    return n;
  }
  if (telling != Telling::PressAlone && same_key(held, event)) {
    ++held.count;
    out[n++] = {held.code, held.remote, Stroke::Repeat, held.count};
    return n;
  }
  // With OK down, a press-alone MENU gives OK up, MENU down, MENU up: three strokes, which fills
  // kStrokesMax.
  if (held.down) out[n++] = release_of(held);
  held = {true, event.code, event.remote, 0};
  out[n++] = {event.code, event.remote, Stroke::Press, 0};
  if (telling == Telling::PressAlone) out[n++] = release_of(held);
  return n;
}

size_t strokes_after_turn(bool line_holds, unsigned facts, HeldKey &held,
                          std::span<KeyStroke, kStrokesMax> out) {
  if (telling_of(facts) != Telling::Holding || line_holds || !held.down) return 0;
  out[0] = release_of(held);
  return 1;
}

}  // namespace paneld
