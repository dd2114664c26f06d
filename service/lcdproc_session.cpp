// Replies follow LCDd's: one "success" or "huh? REASON" a command, except
// where LCDd sends more (one a screen_set option, one a key it could not
// reserve) or none (bye).
#include "service/lcdproc_session.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "service/clients.h"
#include "service/display_share.h"
#include "service/lcdproc_keys.h"
#include "service/lcdproc_screens.h"
#include "service/lcdproc_widgets.h"
#include "service/lcdproc_words.h"

namespace paneld {

namespace {

constexpr size_t kReplyMax = 128;

struct Session {
  bool greeted = false;
  int listened = -1;  // the screen the client was told shows
  long shown_at = 0;  // ms, when it began to show
};

std::array<Session, kMaxClients> sessions;
DisplaySize display;
int board_kind = 0;
bool share_changed = false;

struct Context {
  int slot;
  Client &client;
  const Words &words;
  const char *arg(int i) const { return i < words.count ? words.word[i] : nullptr; }
};

void reply(Context &x, const char *line) { send_line(x.client, line); }

void huh(Context &x, const char *format, const char *what = "") {
  char line[kReplyMax];
  std::snprintf(line, sizeof line, "huh? ");
  std::snprintf(line + 5, sizeof line - 6, format, what);
  std::strcat(line, "\n");
  reply(x, line);
}

void success(Context &x) { reply(x, "success\n"); }

// The service's priority of each class; hidden screens never claim.
constexpr int kClassPriority[] = {-1, 32, 64, 128, 192, 224};

struct ClassName {
  const char *name;
  ScreenClass level;
};

constexpr ClassName kClasses[] = {
    {"hidden", ScreenClass::Hidden}, {"background", ScreenClass::Background}, {"info", ScreenClass::Info},
    {"foreground", ScreenClass::Foreground}, {"alert", ScreenClass::Alert}, {"input", ScreenClass::Input},
};

// LCDd's numbers: 1-64 foreground, 65-191 info, 192 and above background.
bool class_of(const char *word, ScreenClass &level) {
  for (const ClassName &c : kClasses)
    if (std::strcmp(c.name, word) == 0) return level = c.level, true;
  char *end = nullptr;
  const long n = std::strtol(word, &end, 10);
  if (end == word || *end != '\0' || n < 1) return false;
  level = n <= 64 ? ScreenClass::Foreground : n <= 191 ? ScreenClass::Info : ScreenClass::Background;
  return true;
}

void tell(Client &c, const char *verb, const char *id) {
  char line[kReplyMax];
  std::snprintf(line, sizeof line, "%s %s\n", verb, id);
  send_line(c, line);
}

long frames_shown(const Session &s, int screen, long now_ms) {
  return screen == s.listened ? (now_ms - s.shown_at) / kFrameMs : 0;
}

// ---- commands

void cmd_hello(Context &x) {
  char line[kReplyMax];
  std::snprintf(line, sizeof line, "connect LCDproc 0.5.9 protocol 0.3 lcd wid %d hgt %d cellwid %d cellhgt %d\n",
                display.width, display.height, kCellWidth, kCellHeight);
  sessions[static_cast<size_t>(x.slot)].greeted = true;
  reply(x, line);
}

// "-option value" pairs, one reply each; `known` says whether it took one.
void options(Context &x, int first, bool (*known)(Context &, const char *, const char *)) {
  for (int i = first; i < x.words.count; ++i) {
    const char *option = x.arg(i);
    if (option[0] != '-') {
      huh(x, "invalid parameter (%s)", option);
      continue;
    }
    const char *value = x.arg(i + 1);
    if (value == nullptr) {
      huh(x, "%s requires a parameter", option);
      return;
    }
    ++i;
    if (known(x, option + 1, value)) success(x);
    else huh(x, "invalid parameter (%s)", option);
  }
}

bool client_option(Context &, const char *name, const char *) {
  return std::strcmp(name, "name") == 0 || std::strcmp(name, "heartbeat") == 0 ||
         std::strcmp(name, "backlight") == 0;
}

void cmd_client_set(Context &x) { options(x, 1, client_option); }

int screen_of(Context &x, int word) {
  const char *id = x.arg(word);
  return id != nullptr ? find_screen(x.slot, id) : -1;
}

void cmd_screen_add(Context &x) {
  if (x.words.count != 2) return huh(x, "Usage: screen_add <screenid>");
  if (screen_of(x, 1) >= 0) return huh(x, "Screen already exists");
  const int s = add_screen(x.slot, x.arg(1));
  if (s < 0) return huh(x, "failed to add screen");
  screen_at(s).order = next_claim_order();
  success(x);
}

void cmd_screen_del(Context &x) {
  if (x.words.count != 2) return huh(x, "Usage: screen_del <screenid>");
  const int s = screen_of(x, 1);
  if (s < 0) return huh(x, "Unknown screen id");
  Session &session = sessions[static_cast<size_t>(x.slot)];
  if (session.listened == s) tell(x.client, "ignore", screen_at(s).id), session.listened = -1;
  delete_screen(s);
  success(x);
}

constexpr const char *kScreenOptions[] = {"name", "wid", "hgt", "duration", "timeout", "heartbeat",
                                          "backlight", "cursor", "cursor_x", "cursor_y"};

int set_screen = -1;  // the screen of the screen_set being answered

// The screen's size, durations, heartbeat, backlight and cursor are taken and
// left alone: the panel shows one screen, its own size, without a cursor.
bool screen_option(Context &, const char *name, const char *value) {
  if (std::strcmp(name, "priority") == 0) {
    Screen &s = screen_at(set_screen);
    ScreenClass level;
    if (!class_of(value, level)) return false;
    // A screen raised or set again is the latest of its class.
    s.level = level;
    s.order = next_claim_order();
    return true;
  }
  for (const char *known : kScreenOptions)
    if (std::strcmp(known, name) == 0) return true;
  return false;
}

void cmd_screen_set(Context &x) {
  if (x.words.count < 2) return huh(x, "Usage: screen_set <id> [-name <name>] [-priority <prio>] ...");
  set_screen = screen_of(x, 1);
  if (set_screen < 0) return huh(x, "Unknown screen id");
  options(x, 2, screen_option);
}

void cmd_widget_add(Context &x) {
  if (x.words.count != 4 && x.words.count != 6)
    return huh(x, "Usage: widget_add <screenid> <widgetid> <widgettype> [-in <id>]");
  const int s = screen_of(x, 1);
  if (s < 0) return huh(x, "Invalid screen id");
  WidgetType type;
  if (!widget_type_of(x.arg(3), type)) return huh(x, "Invalid widget type");
  if (find_widget(s, x.arg(2)) >= 0) return huh(x, "Widget already exists");
  int frame = -1;
  if (x.words.count == 6) {
    frame = std::strcmp(x.arg(4), "-in") == 0 ? find_widget(s, x.arg(5)) : -1;
    if (frame < 0 || widget_at(frame).type != WidgetType::Frame) return huh(x, "Invalid frame id");
  }
  if (add_widget(s, x.arg(2), type, frame) < 0) return huh(x, "Error adding widget");
  success(x);
}

int widget_of(Context &x) {
  const int s = screen_of(x, 1);
  if (s < 0) return huh(x, "Invalid screen id"), -1;
  const int w = find_widget(s, x.arg(2));
  if (w < 0) huh(x, "Invalid widget id");
  return w;
}

void cmd_widget_del(Context &x) {
  if (x.words.count != 3) return huh(x, "Usage: widget_del <screenid> <widgetid>");
  const int w = widget_of(x);
  if (w < 0) return;
  delete_widget(w);
  success(x);
}

void cmd_widget_set(Context &x) {
  if (x.words.count < 4) return huh(x, "Usage: widget_set <screenid> <widgetid> <widget-SPECIFIC-data>");
  const int w = widget_of(x);
  if (w < 0) return;
  const auto args = std::span<const char *const>(x.words.word + 3, static_cast<size_t>(x.words.count - 3));
  switch (set_widget(widget_at(w), args)) {
    case SetResult::Ok: return success(x);
    case SetResult::Arguments: return huh(x, "Wrong number of arguments");
    case SetResult::Icon: return huh(x, "Invalid icon name");
  }
}

void cmd_add_key(Context &x) {
  int first = 1;
  bool exclusive = false;
  if (x.words.count > 1 && x.arg(1)[0] == '-') {
    exclusive = std::strcmp(x.arg(1), "-exclusively") == 0;
    if (!exclusive && std::strcmp(x.arg(1), "-shared") != 0) return huh(x, "Invalid option: %s", x.arg(1));
    first = 2;
  }
  if (first >= x.words.count) return huh(x, "Usage: client_add_key [-exclusively|-shared] {<key>}+");
  for (int i = first; i < x.words.count; ++i)
    if (!reserve_key(x.slot, x.arg(i), exclusive)) huh(x, "Could not reserve key \"%s\"", x.arg(i));
  success(x);
}

void cmd_del_key(Context &x) {
  if (x.words.count < 2) return huh(x, "Usage: client_del_key {<key>}+");
  for (int i = 1; i < x.words.count; ++i) release_key(x.slot, x.arg(i));
  success(x);
}

constexpr const char *kBacklights[] = {"on", "off", "toggle", "blink", "flash"};

// The client's backlight wish: the panel's brightness stays the service's.
void cmd_backlight(Context &x) {
  if (x.words.count == 2)
    for (const char *b : kBacklights)
      if (std::strcmp(b, x.arg(1)) == 0) return success(x);
  huh(x, "Usage: backlight {on|off|toggle|blink|flash}");
}

void cmd_info(Context &x) {
  char line[kReplyMax];
  std::snprintf(line, sizeof line, "front_paneld board kind %d, %dx%d characters\n", board_kind, display.width,
                display.height);
  reply(x, line);
}

void cmd_noop(Context &x) { reply(x, "noop complete\n"); }

// Menus are taken and not shown: the panel has no server menu to put them in.
void cmd_success(Context &x) { success(x); }

void cmd_bye(Context &x) {
  x.client.ended = true;
  x.client.raw_at = x.client.raw_len;
}

struct Command {
  const char *name;
  void (*run)(Context &);
};

constexpr Command kCommands[] = {
    {"hello", cmd_hello},           {"client_set", cmd_client_set},   {"client_add_key", cmd_add_key},
    {"client_del_key", cmd_del_key}, {"screen_add", cmd_screen_add},   {"screen_del", cmd_screen_del},
    {"screen_set", cmd_screen_set}, {"widget_add", cmd_widget_add},   {"widget_del", cmd_widget_del},
    {"widget_set", cmd_widget_set}, {"menu_add_item", cmd_success},   {"menu_del_item", cmd_success},
    {"menu_set_item", cmd_success}, {"menu_goto", cmd_success},       {"menu_set_main", cmd_success},
    {"backlight", cmd_backlight},   {"output", cmd_success},          {"noop", cmd_noop},
    {"info", cmd_info},             {"sleep", cmd_success},           {"bye", cmd_bye},
};

const Command *command_of(const char *name) {
  for (const Command &c : kCommands)
    if (std::strcmp(c.name, name) == 0) return &c;
  return nullptr;
}

// The client's best screen, drawn, on the share; none when it has none.
void claim_for(int slot, long now_ms) {
  const int s = best_screen(slot);
  if (s < 0) return clear_text(slot, -1);
  char text[kTextMax + 1];
  const DisplaySize size = display;
  render_screen(s, size, frames_shown(sessions[static_cast<size_t>(slot)], s, now_ms), text);
  const Screen &screen = screen_at(s);
  hold_ordered_text(slot, kClassPriority[static_cast<size_t>(screen.level)], screen.order, text);
}

void tell_what_shows(int slot, int showing, long now_ms) {
  Session &s = sessions[static_cast<size_t>(slot)];
  const int now_showing = slot == showing ? best_screen(slot) : -1;
  if (now_showing == s.listened) return;
  Client &c = clients()[static_cast<size_t>(slot)];
  if (s.listened >= 0) tell(c, "ignore", screen_at(s.listened).id);
  if (now_showing >= 0) tell(c, "listen", screen_at(now_showing).id);
  s.listened = now_showing;
  s.shown_at = now_ms;
}

}  // namespace

void start_lcdproc(int kind, DisplaySize size) {
  board_kind = kind;
  display = size;
}

void answer_lcdproc(int slot, std::span<const char> line) {
  Client &c = clients()[static_cast<size_t>(slot)];
  static Words words;
  split_words(line, words);
  if (words.count == 0) return;
  Context x{slot, c, words};
  const Command *command = command_of(words.word[0]);
  if (command == nullptr) return huh(x, "Invalid command \"%s\"", words.word[0]);
  if (!sessions[static_cast<size_t>(slot)].greeted && command->run != cmd_hello && command->run != cmd_bye)
    return huh(x, "Function returned error \"%s\"", words.word[0]);
  command->run(x);
}

void refuse_long_lcdproc_line(int slot) { send_line(clients()[static_cast<size_t>(slot)], "huh? Line too long\n"); }

void refresh_lcdproc(long now_ms) {
  share_changed = false;
  const auto all = clients();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].fd >= 0 && all[i].lcdproc) claim_for(static_cast<int>(i), now_ms);
  const int showing = showing_client();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].fd >= 0 && all[i].lcdproc) tell_what_shows(static_cast<int>(i), showing, now_ms);
}

int lcdproc_timeout(long now_ms) {
  if (share_changed) return 0;
  const int showing = showing_client();
  if (showing < 0) return -1;
  const Session &s = sessions[static_cast<size_t>(showing)];
  if (s.listened < 0) return -1;
  const long frames = (now_ms - s.shown_at) / kFrameMs;
  const long ahead = frames_to_change(s.listened, frames);
  if (ahead < 0) return -1;
  const long due = s.shown_at + (frames + ahead) * kFrameMs;
  return due <= now_ms ? 0 : static_cast<int>(due - now_ms);
}

void lcdproc_key(const KeyEvent &event) {
  if (!event.press) return;
  char name[kKeyNameMax + 1];
  lcdd_key_name(event, name);
  const int to = key_receiver(name, showing_client());
  if (to < 0) return;
  Client &c = clients()[static_cast<size_t>(to)];
  tell(c, "key", name);
  if (!c.out.flush(c.fd)) c.ended = true;
}

void lcdproc_left(int slot) {
  Session &s = sessions[static_cast<size_t>(slot)];
  if (s.greeted || s.listened >= 0) delete_screens_of(slot), release_keys(slot);
  s = Session{};
  share_changed = true;
}

}  // namespace paneld
