/*
 * Keeps all clients' screens and widgets in two fixed arrays, where an index is the handle and a
 * clear used flag marks a free place. A screen belongs to a client slot; a widget names only its
 * screen, and through it counts against that client's quota. Indexes are reused after a deletion,
 * so widgets that point at a deleted screen or frame go with it.
 */
#include "service/lcdproc_screens.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace paneld {

namespace {

std::array<Screen, kScreensMax> screens;
std::array<Widget, kWidgetsMax> widgets;

void copy_id(char (&to)[kIdMax + 1], const char *id) { std::snprintf(to, sizeof to, "%s", id); }

// An id longer than kIdMax would be stored cut and then never match, so its length has to be
// checked before adding.
bool same_id(const char (&held)[kIdMax + 1], const char *id) {
  return std::strlen(id) <= kIdMax && std::strcmp(held, id) == 0;
}

bool shows_before(const Screen &a, const Screen &b) {
  if (a.level != b.level) return a.level > b.level;
  return a.order > b.order;
}

}  // namespace

Screen &screen_at(int index) { return screens[static_cast<size_t>(index)]; }
Widget &widget_at(int index) { return widgets[static_cast<size_t>(index)]; }

int screens_of(int owner) {
  int n = 0;
  for (const Screen &s : screens) n += s.used && s.owner == owner ? 1 : 0;
  return n;
}

int widgets_of(int owner) {
  int n = 0;
  for (const Widget &w : widgets) n += w.used && screen_at(w.screen).owner == owner ? 1 : 0;
  return n;
}

int find_screen(int owner, const char *id) {
  for (size_t i = 0; i < screens.size(); ++i)
    if (screens[i].used && screens[i].owner == owner && same_id(screens[i].id, id))
      return static_cast<int>(i);
  return -1;
}

// Takes the lowest free place and does not look for a duplicate id. The order starts at 0, so the
// caller has to raise it for the screen to show before others of its class.
int add_screen(int owner, const char *id) {
  if (screens_of(owner) >= kScreensPerClient) return -1;
  for (size_t i = 0; i < screens.size(); ++i) {
    Screen &s = screens[i];
    if (s.used) continue;
    s = Screen{};
    s.used = true;
    s.owner = owner;
    s.level = ScreenClass::Info;
    copy_id(s.id, id);
    return static_cast<int>(i);
  }
  return -1;
}

void delete_screen(int index) {
  for (Widget &w : widgets)
    if (w.used && w.screen == index) w.used = false;
  screens[static_cast<size_t>(index)].used = false;
}

void delete_screens_of(int owner) {
  for (size_t i = 0; i < screens.size(); ++i)
    if (screens[i].used && screens[i].owner == owner) delete_screen(static_cast<int>(i));
}

// Alert with order 1 beats Info with order 7, which beats Info with order 4; full ties go to the
// lower index.
int best_screen(int owner) {
  int best = -1;
  for (size_t i = 0; i < screens.size(); ++i) {
    const Screen &s = screens[i];
    if (!s.used || s.owner != owner || s.level == ScreenClass::Hidden) continue;
    if (best < 0 || shows_before(s, screens[static_cast<size_t>(best)])) best = static_cast<int>(i);
  }
  return best;
}

int find_widget(int screen, const char *id) {
  for (size_t i = 0; i < widgets.size(); ++i)
    if (widgets[i].used && widgets[i].screen == screen && same_id(widgets[i].id, id))
      return static_cast<int>(i);
  return -1;
}

int add_widget(int screen, const char *id, WidgetType type, int frame) {
  if (widgets_of(screen_at(screen).owner) >= kWidgetsPerClient) return -1;
  for (size_t i = 0; i < widgets.size(); ++i) {
    Widget &w = widgets[i];
    if (w.used) continue;
    w = Widget{};
    w.used = true;
    w.screen = screen;
    w.frame = frame;
    w.type = type;
    w.direction = 'h';
    copy_id(w.id, id);
    return static_cast<int>(i);
  }
  return -1;
}

// Clearing used before the search means no widget is visited twice: with 9 in frame 5 and 12 in
// frame 9, deleting 5 deletes all three.
void delete_widget(int index) {
  widgets[static_cast<size_t>(index)].used = false;
  for (size_t i = 0; i < widgets.size(); ++i)
    if (widgets[i].used && widgets[i].frame == index) delete_widget(static_cast<int>(i));
}

}  // namespace paneld
