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
constexpr char kBarFull = '#';  // a whole vertical cell
constexpr char kHbarFull = '=', kHbarHalf = '-';
constexpr char kColon = ':';
constexpr int kColonDigit = 10;
constexpr int kMarqueeGap = 1;

// Steps of a scroller: frames a step, or steps a frame when negative. Far
// past any useful pace, and far from the integers' limits in every product.
constexpr int kSpeedMax = 1000;

// A client's number, brought into [low, high] when it is set: nothing drawn
// later computes near an integer's limits.
int number(const char *word, int low, int high) {
  const long n = std::strtol(word, nullptr, 10);
  return static_cast<int>(n < low ? low : n > high ? high : n);
}

// A column or line: 0 and one past the display stand for every place off it.
int place(const char *word, int cells) { return number(word, 0, cells + 1); }

bool icon_text(Widget &w, const char *name) {
  const int i = word_index(kIconNames, name);
  w.text[0] = i >= 0 ? kIconShown[i] : '\0';
  w.text[1] = '\0';
  return i >= 0;
}

void take_text(Widget &w, const char *text) {
  to_panel_text(std::span<const char>(text, std::strlen(text)), w.text);
}

// Where a widget may draw: the display, or its frame's box, with the origin
// its coordinates count from.
struct Canvas {
  std::span<char> cells;
  int width, height;
  int origin_x, origin_y;  // added to a widget's 1-based position
  int min_x, min_y, max_x, max_y;

  void put(int x, int y, char c) {
    x += origin_x;
    y += origin_y;
    if (x < min_x || x > max_x || y < min_y || y > max_y) return;
    cells[static_cast<size_t>((y - 1) * width + (x - 1))] = c;
  }
};

int window_width(const Widget &w) { return w.right >= w.left ? w.right - w.left + 1 : 1; }

// Positions a scroller passes through before it repeats; 1 when it stands.
// The displays have one line: 'v' scrolls as 'h' does.
long scroller_positions(const Widget &w) {
  const int len = static_cast<int>(std::strlen(w.text));
  const int width = window_width(w);
  if (w.type != WidgetType::Scroller || w.speed == 0 || len <= width) return 1;
  if (w.direction == 'm') return len + kMarqueeGap;
  return 2L * (len - width);  // there and back
}

// Where in its text a scroller's window starts, `frames` after it began.
long scroller_at(const Widget &w, long frames, long positions) {
  if (frames < 0) frames = 0;
  if (w.speed > 0) return frames / w.speed % positions;
  return frames % positions * -w.speed % positions;
}

// Every widget is text at its place by now; a scroller shows a window of it.
// Only the columns the canvas shows are visited: a widget off the display,
// or wider than it, costs no more than the display's width.
int draw(Canvas &c, const Widget &w, long frames) {
  if (w.left < 1 || w.top < 1) return 0;
  const int len = static_cast<int>(std::strlen(w.text));
  const long positions = scroller_positions(w);
  const long at = scroller_at(w, frames, positions);
  const bool marquee = w.direction == 'm' && positions > 1;
  const long from = marquee || at <= positions / 2 ? at : positions - at;
  const int width = w.type == WidgetType::Scroller ? window_width(w) : len;
  const int x = c.origin_x + w.left;
  const int y = c.origin_y + w.top;
  if (y < c.min_y || y > c.max_y) return 0;
  const int first = x < c.min_x ? c.min_x - x : 0;
  const int end = width < c.max_x - x + 1 ? width : c.max_x - x + 1;
  for (int i = first; i < end; ++i) {
    const long k = marquee ? (from + i) % positions : from + i;
    if (k < len)
      c.put(w.left + i, w.top, w.text[k]);
    else if (marquee)
      c.put(w.left + i, w.top, ' ');
  }
  return end > first ? end - first : 0;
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

// A bar as the characters that draw it: whole cells, and half a cell or
// more of the last. A vertical bar has one cell on a one-line display.
// The length is within the display's pixels: the text no wider than it.
void bar_text(Widget &w, int length) {
  char *t = w.text;
  if (w.type == WidgetType::Vbar) {
    *t++ = length >= kCellHeight ? kBarFull : kVbarTop[length];
  } else {
    for (int i = 0; i < length / kCellWidth; ++i) *t++ = kHbarFull;
    if (length % kCellWidth * 2 >= kCellWidth) *t++ = kHbarHalf;
  }
  *t = '\0';
}

// One character a digit: the panel has no cells to draw big ones.
void num_text(Widget &w, int digit) {
  w.text[0] = digit == kColonDigit ? kColon : static_cast<char>('0' + digit);
  w.text[1] = '\0';
}

SetResult set_fields(Widget &w, DisplaySize size, std::span<const char *const> a) {
  const int last = static_cast<int>(a.size()) - 1;
  w.left = place(a[0], size.width);
  w.top = last >= 2 ? place(a[1], size.height) : 1;
  switch (w.type) {
    case WidgetType::Title: w.left = 1; break;
    case WidgetType::Num: num_text(w, number(a[1], 0, kColonDigit)); return SetResult::Ok;
    case WidgetType::Icon: return icon_text(w, a[2]) ? SetResult::Ok : SetResult::Icon;
    case WidgetType::Hbar:
    case WidgetType::Vbar:
      bar_text(w, number(a[2], 0,
                         w.type == WidgetType::Hbar ? size.width * kCellWidth
                                                    : size.height * kCellHeight));
      return SetResult::Ok;
    case WidgetType::Frame:
      // Drawn in, never scrolled: a frame only clips and places its widgets.
      w.right = place(a[2], size.width);
      w.bottom = place(a[3], size.height);
      return SetResult::Ok;
    case WidgetType::Scroller:
      w.right = place(a[2], size.width);
      w.bottom = place(a[3], size.height);
      w.direction = a[4][0];
      w.speed = number(a[5], -kSpeedMax, kSpeedMax);
      break;
    case WidgetType::String: break;
  }
  take_text(w, a[last]);
  return SetResult::Ok;
}

}  // namespace

bool widget_type_of(const char *name, WidgetType &type) {
  const int i = word_index(kTypeNames, name);
  if (i < 0) return false;
  type = static_cast<WidgetType>(i);
  return true;
}

SetResult set_widget(Widget &w, DisplaySize size, std::span<const char *const> args) {
  if (args.size() != kArguments[static_cast<size_t>(w.type)]) return SetResult::Arguments;
  return set_fields(w, size, args);
}

int render_screen(int screen, DisplaySize size, long frames, std::span<char> out) {
  const size_t cells = static_cast<size_t>(size.width * size.height);
  int visited = 0;
  if (out.size() < cells + 1) return visited;
  std::memset(out.data(), ' ', cells);
  out[cells] = '\0';
  for (int i = 0; i < kWidgetsMax; ++i) {
    const Widget &w = widget_at(i);
    if (!w.used || w.screen != screen || w.type == WidgetType::Frame) continue;
    Canvas c = canvas_for(out.first(cells), size, w.frame);
    visited += draw(c, w, frames);
  }
  return visited;
}

long frames_to_change(int screen, long frames) {
  long soonest = -1;
  for (int i = 0; i < kWidgetsMax; ++i) {
    const Widget &w = widget_at(i);
    if (!w.used || w.screen != screen || w.type != WidgetType::Scroller) continue;
    if (scroller_positions(w) <= 1) continue;
    const long next = w.speed < 0 ? 1 : w.speed - frames % w.speed;
    if (soonest < 0 || next < soonest) soonest = next;
  }
  return soonest;
}

}  // namespace paneld
