#include "service/lcdproc_widgets.h"

#include <cstdlib>
#include <cstring>

#include "service/charmap.h"
#include "service/word_list.h"

namespace paneld {

namespace {

// As WidgetType counts them, and the arguments widget_set takes for each.
constexpr char kTypeNames[] = "string\0title\0hbar\0vbar\0icon\0scroller\0frame\0num\0";
constexpr uint8_t kArguments[] = {3, 1, 3, 3, 3, 7, 8, 2};
static_assert(word_count(kTypeNames) == sizeof kArguments);

// No LCDproc icon names one of the panel's own icons; each is a character,
// the one at its name's position in kIconShown.
constexpr char kIconNames[] =
    "BLOCK_FILLED\0HEART_OPEN\0HEART_FILLED\0ARROW_UP\0ARROW_DOWN\0ARROW_LEFT\0ARROW_RIGHT\0"
    "CHECKBOX_OFF\0CHECKBOX_ON\0CHECKBOX_GRAY\0SELECTOR_AT_LEFT\0SELECTOR_AT_RIGHT\0ELLIPSIS\0"
    "STOP\0PAUSE\0PLAY\0PLAYR\0FF\0FR\0NEXT\0PREV\0REC\0";
constexpr char kIconShown[] =
    "# *^v<>"  // BLOCK_FILLED HEART_OPEN HEART_FILLED ARROW_UP ARROW_DOWN ARROW_LEFT ARROW_RIGHT
    "-xo><."   // CHECKBOX_OFF CHECKBOX_ON CHECKBOX_GRAY SELECTOR_AT_LEFT SELECTOR_AT_RIGHT ELLIPSIS
    "#\"><><><o";  // STOP PAUSE PLAY PLAYR FF FR NEXT PREV REC
static_assert(word_count(kIconNames) == sizeof kIconShown - 1);

// A vertical bar's top cell by the eighths it fills (0 to 7).
constexpr char kVbarTop[kCellHeight] = {' ', '_', '_', '-', '-', '=', '=', '='};
constexpr char kBarFull = '#';
constexpr char kHbarFull = '=', kHbarHalf = '-';
constexpr char kColon = ':';
constexpr int kColonDigit = 10;
constexpr int kMarqueeGap = 1;

int number(const char *word) { return static_cast<int>(std::strtol(word, nullptr, 10)); }

bool icon_char(const char *name, char &shown) {
  const int i = word_index(kIconNames, name);
  if (i < 0) return false;
  shown = kIconShown[i];
  return true;
}

void take_text(Widget &w, const char *text) {
  to_panel_text(std::span<const char>(text, std::strlen(text)), w.text);
}

// Where a widget may draw: the display, or its frame's box, with the origin
// its coordinates count from.
struct Canvas {
  std::span<char> cells;
  int width = 0, height = 0;
  int origin_x = 0, origin_y = 0;  // added to a widget's 1-based position
  int min_x = 1, min_y = 1, max_x = 0, max_y = 0;

  void put(int x, int y, char c) {
    x += origin_x;
    y += origin_y;
    if (x < min_x || x > max_x || y < min_y || y > max_y) return;
    cells[static_cast<size_t>((y - 1) * width + (x - 1))] = c;
  }
  void text(int x, int y, const char *t, int from, int count) {
    const int len = static_cast<int>(std::strlen(t));
    for (int i = 0; i < count && from + i < len; ++i) put(x + i, y, t[from + i]);
  }
};

long steps_of(const Widget &w, long frames) {
  if (w.speed > 0) return frames / w.speed;
  if (w.speed < 0) return frames * -w.speed;
  return 0;
}

int window_width(const Widget &w) { return w.right >= w.left ? w.right - w.left + 1 : 1; }
int window_height(const Widget &w) { return w.bottom >= w.top ? w.bottom - w.top + 1 : 1; }

// Positions a scroller passes through before it repeats; 1 when it stands.
long scroller_positions(const Widget &w) {
  const int len = static_cast<int>(std::strlen(w.text));
  const int width = window_width(w);
  if (w.direction == 'v') {
    const int lines = (len + width - 1) / width;
    return lines > window_height(w) ? lines - window_height(w) + 1 : 1;
  }
  if (len <= width) return 1;
  if (w.direction == 'm') return len + kMarqueeGap;
  return 2L * (len - width);  // 'h' goes there and back
}

void draw_scroller(Canvas &c, const Widget &w, long frames) {
  const int width = window_width(w);
  const long positions = scroller_positions(w);
  const long at = steps_of(w, frames) % positions;
  const int len = static_cast<int>(std::strlen(w.text));
  if (w.direction == 'v') {
    for (int row = 0; row < window_height(w); ++row)
      c.text(w.left, w.top + row, w.text, static_cast<int>((at + row) * width), width);
    return;
  }
  if (w.direction == 'm' && positions > 1) {
    for (int i = 0; i < width; ++i) {
      const long k = (at + i) % positions;
      c.put(w.left + i, w.top, k < len ? w.text[k] : ' ');
    }
    return;
  }
  const long half = positions / 2;
  const long offset = at <= half ? at : positions - at;
  c.text(w.left, w.top, w.text, static_cast<int>(offset), width);
}

void draw_hbar(Canvas &c, const Widget &w) {
  const int full = w.length / kCellWidth;
  for (int i = 0; i < full; ++i) c.put(w.left + i, w.top, kHbarFull);
  if (w.length % kCellWidth * 2 >= kCellWidth) c.put(w.left + full, w.top, kHbarHalf);
}

void draw_vbar(Canvas &c, const Widget &w) {
  const int full = w.length / kCellHeight;
  for (int i = 0; i < full; ++i) c.put(w.left, w.top - i, kBarFull);
  if (w.length % kCellHeight != 0) c.put(w.left, w.top - full, kVbarTop[w.length % kCellHeight]);
}

void draw(Canvas &c, const Widget &w, long frames) {
  switch (w.type) {
    case WidgetType::String: c.text(w.left, w.top, w.text, 0, c.width); return;
    case WidgetType::Title: c.text(1, 1, w.text, 0, c.width); return;
    case WidgetType::Hbar: draw_hbar(c, w); return;
    case WidgetType::Vbar: draw_vbar(c, w); return;
    case WidgetType::Icon: c.put(w.left, w.top, w.text[0]); return;
    case WidgetType::Num:
      // One character a digit: the panel has no cells to draw big ones.
      c.put(w.left, 1, w.length == kColonDigit ? kColon : static_cast<char>('0' + w.length % 10));
      return;
    case WidgetType::Scroller: draw_scroller(c, w, frames); return;
    case WidgetType::Frame: return;
  }
}

Canvas canvas_for(std::span<char> cells, DisplaySize size, int frame) {
  Canvas c{cells, size.width, size.height, 0, 0, 1, 1, size.width, size.height};
  if (frame < 0) return c;
  const Widget &f = widget_at(frame);
  c.origin_x = f.left - 1;
  c.origin_y = f.top - 1;
  if (f.left > c.min_x) c.min_x = f.left;
  if (f.top > c.min_y) c.min_y = f.top;
  if (f.right < c.max_x) c.max_x = f.right;
  if (f.bottom < c.max_y) c.max_y = f.bottom;
  return c;
}

SetResult set_fields(Widget &w, std::span<const char *const> a) {
  switch (w.type) {
    case WidgetType::Title: take_text(w, a[0]); return SetResult::Ok;
    case WidgetType::Num: w.left = number(a[0]), w.length = number(a[1]); return SetResult::Ok;
    case WidgetType::Icon:
      if (!icon_char(a[2], w.text[0])) return SetResult::Icon;
      w.text[1] = '\0';
      break;
    case WidgetType::String: take_text(w, a[2]); break;
    case WidgetType::Hbar:
    case WidgetType::Vbar: w.length = number(a[2]); break;
    case WidgetType::Scroller:
    case WidgetType::Frame:
      w.right = number(a[2]), w.bottom = number(a[3]);
      w.direction = w.type == WidgetType::Frame ? a[6][0] : a[4][0];
      w.speed = number(w.type == WidgetType::Frame ? a[7] : a[5]);
      if (w.type == WidgetType::Scroller) take_text(w, a[6]);
      break;
  }
  w.left = number(a[0]);
  w.top = number(a[1]);
  return SetResult::Ok;
}

}  // namespace

bool widget_type_of(const char *name, WidgetType &type) {
  const int i = word_index(kTypeNames, name);
  if (i < 0) return false;
  type = static_cast<WidgetType>(i);
  return true;
}

SetResult set_widget(Widget &w, std::span<const char *const> args) {
  if (args.size() != kArguments[static_cast<size_t>(w.type)]) return SetResult::Arguments;
  return set_fields(w, args);
}

void render_screen(int screen, DisplaySize size, long frames, std::span<char> out) {
  const size_t cells = static_cast<size_t>(size.width * size.height);
  if (out.size() < cells + 1) return;
  std::memset(out.data(), ' ', cells);
  out[cells] = '\0';
  for (int i = 0; i < kWidgetsMax; ++i) {
    const Widget &w = widget_at(i);
    if (!w.used || w.screen != screen || w.type == WidgetType::Frame) continue;
    Canvas c = canvas_for(out.first(cells), size, w.frame);
    draw(c, w, frames);
  }
}

long frames_to_change(int screen, long frames) {
  long soonest = -1;
  for (int i = 0; i < kWidgetsMax; ++i) {
    const Widget &w = widget_at(i);
    if (!w.used || w.screen != screen || w.type != WidgetType::Scroller) continue;
    if (w.speed == 0 || scroller_positions(w) <= 1) continue;
    const long next = w.speed < 0 ? 1 : w.speed - frames % w.speed;
    if (soonest < 0 || next < soonest) soonest = next;
  }
  return soonest;
}

}  // namespace paneld
