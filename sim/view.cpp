/*
 * Turns the simulated panel's state into lines of text and repaints them in place on a terminal
 * with escape sequences. draw_panel boxes the display rows and adds the status lines without
 * writing anything; LiveView::draw puts its result between a header and the latest events, fits it
 * to the window and writes it as one string. Widths are counted in code points, because the frame
 * and lamp characters take several bytes each. LiveView::begin comes first and hides the cursor,
 * and end shows it again only if begin ran.
 */
#include "view.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "font.h"
#include "keyboard.h"

namespace sim {

namespace {

constexpr const char *kOn = "\u25CF";   // filled circle
constexpr const char *kOff = "\u25CB";  // empty circle
constexpr size_t kConsoleLines = 6;
constexpr int kMinEventLines = 3;

// A negative value also gives the empty circle, so callers that must show "-" for it test for that
// first.
std::string lamp(int v) { return v > 0 ? kOn : kOff; }
std::string value(int v) { return v < 0 ? "-" : std::to_string(v); }

// Width on the terminal of a UTF-8 string (every code point one column).
size_t columns(const std::string &s) {
  // Continuation bytes look like 10xxxxxx and are skipped: the filled circle is three bytes, E2 97
  // 8F, but counts once.
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string pad(const std::string &s, size_t width) {
  size_t w = columns(s);
  // Text that is too wide comes back whole. The test also keeps the unsigned width - w from
  // wrapping round.
  return w >= width ? s : s + std::string(width - w, ' ');
}

std::string clip(const std::string &s, size_t width) {
  if (columns(s) <= width) return s;
  std::string out;
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80) {
      // Stops only at the first byte of the next character, so the last one kept has all its
      // bytes: "a●b" clipped to 2 gives "a●".
      if (n == width) break;
      ++n;
    }
    out += s[i];
  }
  return out;
}

std::vector<std::string> display_rows(const ViewModel &m) {
  const PanelState &s = m.state;
  switch (m.board.display()) {
    case DisplayStyle::None:
      return {"", "  (infrared driver only: this board kind has no display the box can reach)", ""};
    case DisplayStyle::SevenSegment:
      // A dark display still yields blank rows, so the box keeps a body instead of collapsing to
      // its two borders.
      if (!s.display_on) return std::vector<std::string>(5, "");
      return draw_segments(s.segments, s.all_segments);
    default:
      if (!s.display_on) return std::vector<std::string>(7, "");
      return draw_dot_matrix(s.text, s.all_segments);
  }
}

std::string indicators_text(const PanelState &s) {
  // Tested before the masks: -1 has all its bits set and would light all three lamps. A value of 5
  // lights timer and red.
  if (s.indicators < 0) return "timer - green - red -";
  return "timer " + lamp(s.indicators & 1) + " green " + lamp(s.indicators & 2) + " red " +
         lamp(s.indicators & 4);
}

}  // namespace

std::vector<std::string> draw_panel(const ViewModel &m) {
  const PanelState &s = m.state;
  std::vector<std::string> out;
  std::vector<std::string> rows = display_rows(m);
  size_t width = 0;
  for (const auto &r : rows) width = std::max(width, columns(r));
  // Blank rows have no width, so a dark display gets a box 20 columns wide inside, with 22 dashes
  // to cover the space on either side.
  width = std::max<size_t>(width, 20);
  out.push_back("\u250C" + std::string() + [&] {
    std::string b;
    for (size_t i = 0; i < width + 2; ++i) b += "\u2500";
    return b;
  }() + "\u2510");
  for (const auto &r : rows) out.push_back("\u2502 " + pad(r, width) + " \u2502");
  out.push_back("\u2514" + [&] {
    std::string b;
    for (size_t i = 0; i < width + 2; ++i) b += "\u2500";
    return b;
  }() + "\u2518");
  if (m.board.display() != DisplayStyle::None) {
    std::string shown = "text \"" + s.text + "\"";
    if (!s.long_text.empty()) shown += "   long text \"" + s.long_text + "\"";
    out.push_back(" " + shown);
  }
  out.push_back(
      std::string(" power ") + power_name(s.power) + (s.initialised ? "" : " (not initialised)") +
      (s.update_mode ? ", update mode" : "") + (s.power_save ? ", power save" : "") +
      "   display " + (s.display_on ? "on" : "off") + (s.all_segments ? ", all segments lit" : "") +
      "   brightness " + value(s.brightness) + "   clock mode " + value(s.clock_mode));
  out.push_back(" LED code " + value(s.led_code) + "   " + indicators_text(s) + "   mute " +
                value(s.mute) + "   fan " +
                (s.fan < 0 ? "-"
                 : s.fan   ? "on"
                           : "off"));
  out.push_back(
      " icons: network " + (s.network_icon < 0 ? std::string("-") : lamp(s.network_icon)) +
      " action " + value(s.action_icon) + " motion " + value(s.motion_icon) + " enable " +
      value(s.motion_enable) + " map " + value(s.icon_map) + " select " + value(s.motion_select) +
      " speed " + value(s.icon_speed) + "   CG RAM " + std::to_string(s.cg_ram.size()));
  out.push_back(" clock set " + (s.clock.empty() ? std::string("-") : s.clock) + "   EEPROM " +
                (s.eeprom_written ? to_hex(s.eeprom) : std::string("-")));
  return out;
}

void LiveView::begin() {
  started_ = true;
  // Clear once, hide the cursor; every frame after is drawn from the top.
  std::fputs("\x1b[H\x1b[2J\x1b[?25l", stdout);
  std::fflush(stdout);
}

void LiveView::draw(const ViewModel &m) {
  winsize ws{};
  // If stdout is no terminal or reports no rows, the last known size stays, at first 24 by 80.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) {
    rows_ = ws.ws_row;
    cols_ = ws.ws_col;
  }
  const auto width = static_cast<size_t>(cols_);
  std::vector<std::string> lines;
  lines.push_back(printf_string("front_sim  %s  %s  line %s  %7.1f s", m.board.title().c_str(),
                                m.device.c_str(), m.line.empty() ? "-" : m.line.c_str(),
                                m.seconds));
  for (auto &l : draw_panel(m)) lines.push_back(l);
  lines.push_back(" last sent: " + (m.last_key.empty() ? std::string("-") : m.last_key) +
                  (m.script.empty() ? "" : "   script: " + m.script));
  if (!m.console.empty()) {
    lines.push_back("\u2500\u2500 the box's console \u2500\u2500");
    // Only the newest lines fit: with 10 lines it starts at index 4. Shorter lists start at 0, as
    // the unsigned subtraction would wrap.
    size_t from = m.console.size() > kConsoleLines ? m.console.size() - kConsoleLines : 0;
    for (size_t i = from; i < m.console.size(); ++i) lines.push_back(" " + m.console[i]);
  }
  lines.push_back("\u2500\u2500 events \u2500\u2500");
  // The 2 covers the keyboard summary and the free bottom row: with 24 rows and 15 lines so far, 7
  // events fit. The size is cast to int so that a crowded screen gives a negative number, which
  // the minimum then replaces; the trim below cuts whatever is too much from the end.
  const int room = std::max(kMinEventLines, rows_ - static_cast<int>(lines.size()) - 2);
  size_t count = std::min(m.events.size(), static_cast<size_t>(room));
  for (size_t i = m.events.size() - count; i < m.events.size(); ++i) lines.push_back(m.events[i]);
  if (m.interactive) lines.push_back(keyboard_summary());
  // Never more than the screen holds: a scrolled screen can't be redrawn in place.
  if (rows_ > 1 && lines.size() > static_cast<size_t>(rows_ - 1))
    lines.resize(static_cast<size_t>(rows_ - 1));
  std::string frame = "\x1b[H";
  // A line wider than the screen would wrap and upset the row count. clip would count escape codes
  // as columns, so the erase code, which removes the rest of a longer old line, is added after it.
  // Each newline moves down a row, hence the limit of rows_ - 1 lines: one more would scroll.
  for (const auto &l : lines) frame += clip(l, width) + "\x1b[K\n";
  // Erases rows left below by a taller earlier frame.
  frame += "\x1b[J";
  std::fputs(frame.c_str(), stdout);
  // The frame doesn't end in a newline, so a line-buffered stdout could hold its tail back.
  std::fflush(stdout);
}

void LiveView::end() {
  if (!started_) return;
  std::fputs("\x1b[?25h", stdout);
  std::fflush(stdout);
}

}  // namespace sim
