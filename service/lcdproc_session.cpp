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
#include "service/word_list.h"

namespace paneld {

namespace {

constexpr size_t kReplyMax = 128;
// Of a word quoted back in a refusal: the rest of the line always fits.
constexpr int kQuotedMax = 64;

// A place is not held by a connection that never says hello, nor by a
// session that stopped reading its replies.
constexpr Millis kHelloLimitMs = 5000;
constexpr Millis kUnreadLimitMs = 10000;

// All zero at the start: the table costs the program file no bytes.
struct Session {
  bool greeted = false;
  bool told = false;  // the client was told that `screen` shows
  bool seen = false;  // `since` is set
  int screen = 0;
  Millis shown_at = 0;  // ms, when it began to show
  Millis since = 0;     // ms: greeted, when its replies were last all out; else when it came

  int listened() const { return told ? screen : -1; }
};

std::array<Session, kMaxClients> sessions;
DisplaySize display;
int board_kind = 0;
bool share_changed = false;
Millis places_due = -1;  // ms: when the first client's place runs out, or -1
Words words;             // of the line being answered

struct Context {
  int slot;
  Client &client;
  const Words &words;
  int screen;  // the screen word 1 names, when the command takes one
  int widget;  // the widget word 2 names, when the command takes one
  const char *arg(int i) const { return words.word[i]; }
};

void reply(Context &x, const char *line) { send_line(x.client, line); }

// "huh? REASON" or, with a word, "huh? REASON "WORD"" (LCDd's form).
void huh(Context &x, const char *reason, const char *word = nullptr) {
  char line[kReplyMax];
  std::snprintf(line, sizeof line, word != nullptr ? "huh? %s \"%.*s\"\n" : "huh? %s\n", reason,
                kQuotedMax, word);
  reply(x, line);
}

void success(Context &x) { reply(x, "success\n"); }

// The service's priority of each class; hidden screens never claim.
constexpr int kClassPriority[] = {-1, 32, 64, 128, 192, 224};
// LCDproc's class names, lowest first, as ScreenClass counts them.
constexpr char kClassNames[] = "hidden\0background\0info\0foreground\0alert\0input\0";
static_assert(word_count(kClassNames) == sizeof kClassPriority / sizeof kClassPriority[0]);

// LCDd's numbers: 1-64 foreground, 65-191 info, 192 and above background.
bool class_of(const char *word, ScreenClass &level) {
  const int named = word_index(kClassNames, word);
  if (named >= 0) return level = static_cast<ScreenClass>(named), true;
  char *end = nullptr;
  const long n = std::strtol(word, &end, 10);
  if (end == word || *end != '\0' || n < 1) return false;
  level = n <= 64    ? ScreenClass::Foreground
          : n <= 191 ? ScreenClass::Info
                     : ScreenClass::Background;
  return true;
}

void tell(Client &c, const char *verb, const char *id) {
  char line[kReplyMax];
  std::snprintf(line, sizeof line, "%s %s\n", verb, id);
  send_line(c, line);
}

long frames_shown(const Session &s, int screen, Millis now_ms) {
  return screen == s.listened() ? static_cast<long>((now_ms - s.shown_at) / kFrameMs) : 0;
}

// ---- commands

void cmd_hello(Context &x) {
  char line[kReplyMax];
  std::snprintf(line, sizeof line,
                "connect LCDproc 0.5.9 protocol 0.3 lcd wid %d hgt %d cellwid %d cellhgt %d\n",
                display.width, display.height, kCellWidth, kCellHeight);
  sessions[static_cast<size_t>(x.slot)].greeted = true;
  reply(x, line);
}

constexpr char kClientOptions[] = "name\0heartbeat\0backlight\0";
// The screen's size, durations, heartbeat, backlight and cursor are taken and
// left alone: the panel shows one screen, its own size, without a cursor.
constexpr char kScreenOptions[] =
    "priority\0name\0wid\0hgt\0duration\0timeout\0heartbeat\0backlight\0cursor\0cursor_x\0cursor_y\0";

// A screen raised or set again is the latest of its class.
bool set_priority(Context &x, const char *value) {
  Screen &s = screen_at(x.screen);
  if (!class_of(value, s.level)) return false;
  s.order = next_claim_order();
  return true;
}

// Every known option is taken; the screen's priority (its first) is the
// only one that does something, and may be refused.
bool take_option(Context &x, const char *known, int which, const char *value) {
  if (which < 0) return false;
  return known != kScreenOptions || which != 0 || set_priority(x, value);
}

// "-option value" pairs from word `first`, one reply each; one for none.
void options(Context &x, int first, const char *known) {
  if (first == x.words.count) return success(x);
  for (int i = first; i < x.words.count; i += 2) {
    const char *option = x.arg(i);
    if (i + 1 == x.words.count) return huh(x, "Missing parameter for", option);
    const int which = option[0] == '-' ? word_index(known, option + 1) : -1;
    if (take_option(x, known, which, x.arg(i + 1)))
      success(x);
    else
      huh(x, "Invalid parameter", option);
  }
}

void cmd_client_set(Context &x) { options(x, 1, kClientOptions); }
void cmd_screen_set(Context &x) { options(x, 2, kScreenOptions); }

void cmd_screen_add(Context &x) {
  if (find_screen(x.slot, x.arg(1)) >= 0) return huh(x, "Screen already exists");
  const int s = add_screen(x.slot, x.arg(1));
  if (s < 0) return huh(x, "Too many screens");
  screen_at(s).order = next_claim_order();
  success(x);
}

void cmd_screen_del(Context &x) {
  Session &session = sessions[static_cast<size_t>(x.slot)];
  if (session.listened() == x.screen)
    tell(x.client, "ignore", screen_at(x.screen).id), session.told = false;
  delete_screen(x.screen);
  success(x);
}

void cmd_widget_add(Context &x) {
  WidgetType type;
  if (!widget_type_of(x.arg(3), type)) return huh(x, "Invalid widget type");
  if (find_widget(x.screen, x.arg(2)) >= 0) return huh(x, "Widget already exists");
  int frame = -1;
  if (x.words.count == 6) {
    frame = std::strcmp(x.arg(4), "-in") == 0 ? find_widget(x.screen, x.arg(5)) : -1;
    if (frame < 0 || widget_at(frame).type != WidgetType::Frame) return huh(x, "Invalid frame id");
  }
  if (add_widget(x.screen, x.arg(2), type, frame) < 0) return huh(x, "Too many widgets");
  success(x);
}

void cmd_widget_del(Context &x) {
  delete_widget(x.widget);
  success(x);
}

void cmd_widget_set(Context &x) {
  const auto args =
      std::span<const char *const>(x.words.word + 3, static_cast<size_t>(x.words.count - 3));
  switch (set_widget(widget_at(x.widget), display, args)) {
    case SetResult::Ok: return success(x);
    case SetResult::Arguments: return huh(x, "Wrong number of arguments");
    case SetResult::Icon: return huh(x, "Invalid icon name");
  }
}

void cmd_add_key(Context &x) {
  int first = 1;
  const bool exclusive = std::strcmp(x.arg(1), "-exclusively") == 0;
  if (exclusive || std::strcmp(x.arg(1), "-shared") == 0)
    first = 2;
  else if (x.arg(1)[0] == '-')
    return huh(x, "Invalid option", x.arg(1));
  for (int i = first; i < x.words.count; ++i)
    if (!reserve_key(x.slot, x.arg(i), exclusive)) huh(x, "Could not reserve key", x.arg(i));
  success(x);
}

void cmd_del_key(Context &x) {
  for (int i = 1; i < x.words.count; ++i) release_key(x.slot, x.arg(i));
  success(x);
}

void cmd_info(Context &x) {
  char line[kReplyMax];
  std::snprintf(line, sizeof line, "front_paneld board kind %d, %dx%d characters\n", board_kind,
                display.width, display.height);
  reply(x, line);
}

void cmd_noop(Context &x) { reply(x, "noop complete\n"); }

void cmd_bye(Context &x) {
  x.client.ended = true;
  x.client.raw_at = x.client.raw_len;
}

// What a command needs before it runs: a screen named by word 1, and a
// widget of it named by word 2.
enum Needs : uint8_t { kNothing, kScreen, kWidget };

struct Command {
  uint8_t min_words, max_words;  // the command's own word included
  Needs needs;
};

constexpr uint8_t kAny = kWordsMax;

// The commands, in the order of kCommands and of the switch in run().
constexpr char kCommandNames[] =
    "hello\0client_set\0client_add_key\0client_del_key\0screen_add\0screen_del\0screen_set\0"
    "widget_add\0widget_del\0widget_set\0noop\0info\0bye\0"
    "menu_add_item\0menu_del_item\0menu_set_item\0menu_goto\0menu_set_main\0backlight\0output\0sleep\0";
enum CommandId : uint8_t {
  kHello,
  kClientSet,
  kAddKey,
  kDelKey,
  kScreenAdd,
  kScreenDel,
  kScreenSet,
  kWidgetAdd,
  kWidgetDel,
  kWidgetSet,
  kNoop,
  kInfo,
  kBye,
};

constexpr Command kCommands[] = {
    {1, kAny, kNothing}, {1, kAny, kNothing}, {2, kAny, kNothing},
    {2, kAny, kNothing},                                            // hello .. client_del_key
    {2, 2, kNothing},    {2, 2, kScreen},     {2, kAny, kScreen},   // screen_*
    {4, 6, kScreen},     {3, 3, kWidget},     {4, kAny, kWidget},   // widget_*
    {1, kAny, kNothing}, {1, kAny, kNothing}, {1, kAny, kNothing},  // noop info bye
    {1, kAny, kNothing}, {1, kAny, kNothing}, {1, kAny, kNothing},
    {1, kAny, kNothing},  // menu_*
    {1, kAny, kNothing}, {2, 2, kNothing},    {2, 2, kNothing},
    {2, 2, kNothing},  // .. sleep
};
static_assert(word_count(kCommandNames) == sizeof kCommands / sizeof kCommands[0]);

void run(Context &x, int id) {
  switch (id) {
    case kHello: return cmd_hello(x);
    case kClientSet: return cmd_client_set(x);
    case kAddKey: return cmd_add_key(x);
    case kDelKey: return cmd_del_key(x);
    case kScreenAdd: return cmd_screen_add(x);
    case kScreenDel: return cmd_screen_del(x);
    case kScreenSet: return cmd_screen_set(x);
    case kWidgetAdd: return cmd_widget_add(x);
    case kWidgetDel: return cmd_widget_del(x);
    case kWidgetSet: return cmd_widget_set(x);
    case kNoop: return cmd_noop(x);
    case kInfo: return cmd_info(x);
    case kBye: return cmd_bye(x);
    // Menus, the backlight, outputs and sleep are taken and not acted on:
    // the panel has no server menu to put items in, and its brightness, LED
    // and standby are the service's own.
    default: return success(x);
  }
}

// Finds what the command needs; false (with the reply) when it cannot run.
bool ready_to_run(Context &x, int id) {
  const Command &command = kCommands[id];
  if (!sessions[static_cast<size_t>(x.slot)].greeted && id != kHello && id != kBye)
    return huh(x, "Function returned error", x.arg(0)), false;
  if (x.words.count < command.min_words || x.words.count > command.max_words)
    return huh(x, "Wrong number of arguments"), false;
  if (command.needs == kNothing) return true;
  x.screen = find_screen(x.slot, x.arg(1));
  if (x.screen < 0) return huh(x, "Invalid screen id", x.arg(1)), false;
  if (command.needs == kScreen) return true;
  x.widget = find_widget(x.screen, x.arg(2));
  if (x.widget < 0) return huh(x, "Invalid widget id", x.arg(2)), false;
  return true;
}

// The client's best screen, drawn, on the share; none when it has none.
void claim_for(int slot, Millis now_ms) {
  const int s = best_screen(slot);
  if (s < 0) return clear_text(slot, -1);
  char text[kTextMax + 1];
  const DisplaySize size = display;
  render_screen(s, size, frames_shown(sessions[static_cast<size_t>(slot)], s, now_ms), text);
  const Screen &screen = screen_at(s);
  hold_ordered_text(slot, kClassPriority[static_cast<size_t>(screen.level)], screen.order, text);
}

void tell_what_shows(int slot, int showing, Millis now_ms) {
  Session &s = sessions[static_cast<size_t>(slot)];
  const int now_showing = slot == showing ? best_screen(slot) : -1;
  if (now_showing == s.listened()) return;
  Client &c = clients()[static_cast<size_t>(slot)];
  if (s.told) tell(c, "ignore", screen_at(s.screen).id);
  if (now_showing >= 0) tell(c, "listen", screen_at(now_showing).id);
  s.told = now_showing >= 0;
  s.screen = now_showing;
  s.shown_at = now_ms;
}

// When the client's place runs out, or -1 while it is in use. A client that
// reads has its replies gone from the queue within moments; the kernel's
// buffers may still take a little from one that never does.
Millis place_due(const Client &c, const Session &s) {
  if (!s.greeted) return s.since + kHelloLimitMs;
  return c.out.empty() ? -1 : s.since + kUnreadLimitMs;
}

// Starts each new client's clock, renews a reading one's, and lets go of
// those whose time ran out; the soonest time left is the wait's limit.
void end_overdue(Millis now_ms) {
  places_due = -1;
  const auto all = clients();
  for (size_t i = 0; i < all.size(); ++i) {
    Session &s = sessions[i];
    if (all[i].fd < 0 || !all[i].lcdproc) continue;
    if (!s.seen || (s.greeted && all[i].out.empty())) s.since = now_ms, s.seen = true;
    const Millis due = place_due(all[i], s);
    if (due > now_ms && (places_due < 0 || due < places_due)) places_due = due;
    if (due < 0 || due > now_ms) continue;
    drop_client(static_cast<int>(i));
    clear_text(static_cast<int>(i), -1);
    lcdproc_left(static_cast<int>(i));
  }
}

}  // namespace

void start_lcdproc(int kind, DisplaySize size) {
  board_kind = kind;
  display = size;
}

void answer_lcdproc(int slot, std::span<const char> line) {
  Client &c = clients()[static_cast<size_t>(slot)];
  split_words(line, words);
  if (words.count == 0) return;
  Context x{slot, c, words, -1, -1};
  const int id = word_index(kCommandNames, words.word[0]);
  if (id < 0) return huh(x, "Invalid command", words.word[0]);
  if (ready_to_run(x, id)) run(x, id);
}

void refuse_long_lcdproc_line(int slot) {
  send_line(clients()[static_cast<size_t>(slot)], "huh? Line too long\n");
}

void refresh_lcdproc(Millis now_ms) {
  end_overdue(now_ms);
  share_changed = false;
  const auto all = clients();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].fd >= 0 && all[i].lcdproc) claim_for(static_cast<int>(i), now_ms);
  const int showing = showing_client();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].fd >= 0 && all[i].lcdproc) tell_what_shows(static_cast<int>(i), showing, now_ms);
}

int lcdproc_timeout(Millis now_ms) {
  if (share_changed) return 0;
  Millis due = places_due;
  const int showing = showing_client();
  const Session *s = showing >= 0 ? &sessions[static_cast<size_t>(showing)] : nullptr;
  if (s != nullptr && s->told) {
    const long frames = static_cast<long>((now_ms - s->shown_at) / kFrameMs);
    const long ahead = frames_to_change(s->screen, frames);
    const Millis step = s->shown_at + Millis{frames + ahead} * kFrameMs;
    if (ahead >= 0 && (due < 0 || step < due)) due = step;
  }
  if (due < 0) return -1;
  return poll_ms(due - now_ms);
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
  if (s.greeted || s.told) delete_screens_of(slot), release_keys(slot);
  s = Session{};
  share_changed = true;
}

}  // namespace paneld
