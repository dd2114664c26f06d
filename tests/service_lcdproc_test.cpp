// front_paneld's LCDproc side, over its TCP port, on front_sim's kind-7
// panel (11 characters, one line): each exchange a request and the exact
// lines that answer it, and what the panel shows afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/charmap.h"
#include "service/lcdproc_words.h"
#include "service_helpers.h"

namespace {

using namespace service_test;

// Runs a live front_paneld under front_sim and drives its LCDproc port with tables of request
// lines and the exact lines that must answer them. An Exchange is one row: expect_exchange sends
// it and reads its replies, and expect_nothing_more then sends a noop whose answer must be the
// very next line, which exposes a surplus reply. What the panel shows is read over the native
// socket by shown(). A test that gets to its end calls end_run, which shows the text the
// simulator's script is waiting for. The hostile rows pass Steps through one fixture, while the
// last two tests call the word splitter and the character map directly, with no service.
struct Exchange {
  std::string request;
  // In order of arrival and without newlines. Lines the service sends because the display changed
  // hands count too, so adding a second screen b is answered by success, ignore a, listen b.
  std::vector<std::string> replies;
};

// A port nobody listens on now, for the service to take.
int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in the address is still zero, so the kernel picks an unused one, and getsockname
  // below reads back which.
  bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
  // Closed before returning, because the service has to bind the same number itself.
  close(fd);
  return ntohs(a.sin_port);
}

// front_paneld with --lcdproc under front_sim, and the native socket beside it.
class LcdRun {
 public:
  explicit LcdRun(const std::string &script = kEndScript)
      : port_(free_port()), run_("ZB50", "7", script, {"--lcdproc", std::to_string(port_)}) {}
  // Speaks for the native socket only; the TCP port is waited for in connect().
  bool ready() const { return run_.ready(); }
  int port() const { return port_; }
  SimRun &sim() { return run_; }
  // A connection, once the port listens.
  std::unique_ptr<Client> connect() {
    // 500 tries 20 ms apart give the port about ten seconds to start listening. After that the
    // result is null, so callers assert on it before use.
    for (int i = 0; i < 500; ++i) {
      auto c = std::make_unique<Client>(TcpPort{port_});
      if (c->connected()) return c;
      std::this_thread::sleep_for(20ms);
    }
    return nullptr;
  }
  std::unique_ptr<Client> greeted() {
    auto c = connect();
    // The greeting is read here and dropped, so the next line a caller reads answers its own
    // request. Its exact wording is checked by the tests that send hello themselves.
    if (c) c->ask("hello");
    return c;
  }

 private:
  // Must stay declared before run_: members are initialised in declaration order, and run_'s
  // command line is built from this number.
  int port_;
  SimRun run_;
};

// The exchange's replies, then nothing before the answer to a noop.
void expect_exchange(Client &c, const Exchange &e) {
  c.send_raw(e.request + "\n");
  for (const std::string &reply : e.replies) EXPECT_EQ(c.line(), reply) << e.request;
}

// Works only after hello, since a noop is refused before it. `after` merely names the request in a
// failure message.
void expect_nothing_more(Client &c, const std::string &after) {
  EXPECT_EQ(c.ask("noop"), "noop complete") << "after " << after;
}

// Not for a request that may set off a key press: a "key" line could arrive ahead of the noop's
// answer and be taken for a surplus reply.
void run_table(Client &c, const std::vector<Exchange> &table) {
  for (const Exchange &e : table) {
    expect_exchange(c, e);
    expect_nothing_more(c, e.request);
  }
}

// The text the service last sent the panel, from a native client's state.
std::string shown(Client &native) {
  const std::string state = native.ask("state");
  const size_t from = state.find("text=\"");
  // An answer without a text field comes back whole in angle brackets, so it can match no expected
  // text and a failed comparison prints what the service really said.
  if (from == std::string::npos) return "<" + state + ">";
  std::string text;
  // The 6 skips the characters of text=" and the loop ends at the first quote that is not escaped.
  for (size_t i = from + 6; i < state.size() && state[i] != '"'; ++i) {
    // Drops the backslash and takes the next character as it is, so an escaped quote inside the
    // text does not end it: Hi \"you\" is read as Hi "you".
    if (state[i] == '\\') ++i;
    text += state[i];
  }
  return text;
}

// The end text goes up at priority 255, the script's last expect sees it and the simulator quits
// with the status checked here. A test that returns early on a failed assertion skips this, and
// SimRun's destructor kills the simulator instead.
void end_run(LcdRun &run) { EXPECT_EQ(show_end_text(run.sim()), 0) << run.sim().err(); }

TEST(ServiceLcdproc, GreetingAndCommandsBeforeHello) {
  LcdRun run;
  ASSERT_TRUE(run.ready()) << run.sim().err();
  // connect() and not greeted(), because the refusals before hello are what is tested first.
  auto c = run.connect();
  ASSERT_TRUE(c);
  // Before hello, even noop is refused.
  for (const Exchange &e : std::vector<Exchange>{
           {"screen_add s", {"huh? Function returned error \"screen_add\""}},
           {"noop", {"huh? Function returned error \"noop\""}},
           {"frob", {"huh? Invalid command \"frob\""}},
       })
    expect_exchange(*c, e);
  // run_table can be used from here on, since its first row is the hello that makes noop answer.
  // The last row also shows that an overlong line costs only one refusal: the noop after it is
  // answered on the same connection. 300 characters are too long, while the hostile table has a
  // request of 223 that is still parsed.
  run_table(*c, {
                    {"hello",
                     {"connect LCDproc 0.5.9 protocol 0.3 lcd wid 11 hgt 1 cellwid 5 cellhgt 8"}},
                    {"client_set -name {my client}", {"success"}},
                    {"client_set -name x -heartbeat off", {"success", "success"}},
                    {"client_set -colour red", {"huh? Invalid parameter \"-colour\""}},
                    {"info", {"front_paneld board kind 7, 11x1 characters"}},
                    {"menu_add_item {} ask action {Ask}", {"success"}},
                    {"menu_set_item {} ask -text {Ask me}", {"success"}},
                    {"menu_del_item {} ask", {"success"}},
                    {"menu_goto {}", {"success"}},
                    {"menu_set_main {}", {"success"}},
                    {"backlight on", {"success"}},
                    {"output on", {"success"}},
                    {"sleep 1", {"success"}},
                    {std::string(300, 'x'), {"huh? Line too long"}},
                });
  end_run(run);
}

struct WidgetCase {
  std::string type, args;
  std::vector<std::string> replies;
  // The full row of 11 characters, blanks included. A refused widget_set leaves it blank, as the
  // widget was only just added and has nothing to draw.
  std::string shows;
};

TEST(ServiceLcdproc, EveryWidgetIsDrawnOnTheBoardsDisplay) {
  LcdRun run;
  ASSERT_TRUE(run.ready()) << run.sim().err();
  auto c = run.greeted();
  Client native(run.sim().socket());
  ASSERT_TRUE(c);
  run_table(*c, {{"screen_add s", {"success", "listen s"}}});
  // A cell is 5 wide, so an hbar of 23 fills four cells and leaves 3, drawn as ====-. A string at
  // column 8 has four cells left and is cut to "far " there. The num value 10 stands for the
  // colon. The "Gr..." literal is split in two because the e after \x9F would otherwise be read as
  // another hex digit of the escape.
  const std::vector<WidgetCase> cases = {
      {"string", "2 1 {Hi \"you\"}", {"success"}, " Hi \"you\"  "},
      {"string",
       "1 1 \"Gr\xC3\xBC\xC3\x9F"
       "e caf\xC3\xA9\"",
       {"success"},
       "Gruse cafe "},
      {"string", "1 1 caf\xE9", {"success"}, "cafe       "},
      {"string", "8 1 {far too long}", {"success"}, "       far "},
      {"string", "1 1", {"huh? Wrong number of arguments"}, "           "},
      {"title", "{Now playing}", {"success"}, "Now playing"},
      {"hbar", "1 1 23", {"success"}, "====-      "},
      {"vbar", "3 1 5", {"success"}, "  =        "},
      {"icon", "1 1 PLAY", {"success"}, ">          "},
      {"icon", "1 1 NOSUCH", {"huh? Invalid icon name"}, "           "},
      {"num", "4 10", {"success"}, "   :       "},
      {"num", "2 7", {"success"}, " 7         "},
      {"scroller", "1 1 11 1 h 0 {a long text that stands}", {"success"}, "a long text"},
      {"scroller", "3 1 5 1 m 0 {ab}", {"success"}, "  ab       "},
      {"scroller", "1 1 11 1 h 1", {"huh? Wrong number of arguments"}, "           "},
  };
  // The widget is deleted at the end of each round, so the id w is free again and the next case
  // starts from a blank row.
  for (const WidgetCase &w : cases) {
    expect_exchange(*c, {"widget_add s w " + w.type, {"success"}});
    expect_exchange(*c, {"widget_set s w " + w.args, w.replies});
    expect_nothing_more(*c, w.args);
    EXPECT_EQ(shown(native), w.shows) << w.type << " " << w.args;
    expect_exchange(*c, {"widget_del s w", {"success"}});
  }
  // A frame clips what is drawn in it and moves its origin.
  run_table(*c, {
                    {"widget_add s f frame", {"success"}},
                    {"widget_set s f 3 1 6 1 4 1 h 0", {"success"}},
                    {"widget_add s w string -in f", {"success"}},
                    {"widget_add s v string -in nope", {"huh? Invalid frame id"}},
                    {"widget_set s w 1 1 abcdefgh", {"success"}},
                    {"widget_add s w string", {"huh? Widget already exists"}},
                    {"widget_add s x blob", {"huh? Invalid widget type"}},
                    {"widget_add t x string", {"huh? Invalid screen id \"t\""}},
                    {"widget_set s nope 1 1 x", {"huh? Invalid widget id \"nope\""}},
                });
  // The frame covers columns 3 to 6, so the string's column 1 lands on column 3 and only four of
  // its eight letters fit.
  EXPECT_EQ(shown(native), "  abcd     ");
  // Deleting the frame takes the widgets placed in it along, so w is unknown afterwards.
  run_table(*c, {{"widget_del s f", {"success"}},
                 {"widget_set s w 1 1 x", {"huh? Invalid widget id \"w\""}}});
  end_run(run);
}

TEST(ServiceLcdproc, ScreenSetAnswersEachOption) {
  LcdRun run;
  ASSERT_TRUE(run.ready()) << run.sim().err();
  auto c = run.greeted();
  ASSERT_TRUE(c);
  // One request gets one line per option, in order. A bad option does not stop the rest: "-frob 1
  // -name y" is answered by a refusal and then a success, so the 1 was consumed as the unknown
  // option's value. Deleting the showing screen sends its ignore before the success.
  run_table(
      *c,
      {
          {"screen_add s", {"success", "listen s"}},
          {"screen_add s", {"huh? Screen already exists"}},
          {"screen_set s -name x -priority foreground -heartbeat off",
           {"success", "success", "success"}},
          {"screen_set s -wid 11 -hgt 1 -duration 16 -timeout 80 -backlight on -cursor off -cursor_x 1 -cursor_y 1",
           std::vector<std::string>(8, "success")},
          {"screen_set s -priority 200", {"success"}},
          {"screen_set s -priority loud", {"huh? Invalid parameter \"-priority\""}},
          {"screen_set s -frob 1 -name y", {"huh? Invalid parameter \"-frob\"", "success"}},
          {"screen_set s -name", {"huh? Missing parameter for \"-name\""}},
          {"screen_set nope -name x", {"huh? Invalid screen id \"nope\""}},
          {"screen_del nope", {"huh? Invalid screen id \"nope\""}},
          {"screen_add", {"huh? Wrong number of arguments"}},
          {"screen_del s", {"ignore s", "success"}},
      });
  end_run(run);
}

// The highest class shows, the latest among equals; a native text competes
// by the same rule at the priority its class maps to (info: 64).
TEST(ServiceLcdproc, AHigherClassTakesTheDisplayAndTheLowerComesBack) {
  LcdRun run;
  ASSERT_TRUE(run.ready()) << run.sim().err();
  auto c = run.greeted();
  Client native(run.sim().socket());
  ASSERT_TRUE(c);
  // b has the same class as a and is newer, so it takes the display. Raising a to foreground
  // brings it back, and hiding a hands the display to b again.
  run_table(*c, {
                    {"screen_add a", {"success", "listen a"}},
                    {"widget_add a w string", {"success"}},
                    {"widget_set a w 1 1 A", {"success"}},
                    {"screen_add b", {"success", "ignore a", "listen b"}},
                    {"widget_add b w string", {"success"}},
                    {"widget_set b w 1 1 B", {"success"}},
                    {"screen_set a -priority foreground", {"success", "ignore b", "listen a"}},
                    {"screen_set a -priority hidden", {"success", "ignore a", "listen b"}},
                });
  EXPECT_EQ(shown(native), "B          ");
  ASSERT_EQ(native.ask("text \"NATIVE\" 200"), "ok");
  // The native text at 200 outranks the screen's 64, and the LCDproc client is told without having
  // asked. That line has to be read here, or it would be taken for the reply to a later request.
  EXPECT_EQ(c->line(), "ignore b");
  // A native text is reported at its own length, while a screen is reported as the whole row
  // padded to 11 characters.
  EXPECT_EQ(shown(native), "NATIVE");
  ASSERT_EQ(native.ask("clear"), "ok");
  EXPECT_EQ(c->line(), "listen b");
  EXPECT_EQ(shown(native), "B          ");
  // Equal priorities: the later shows, and a screen set again is the later.
  ASSERT_EQ(native.ask("text \"SAME\" 64"), "ok");
  // 64 is exactly the priority of b's class, so the tie goes to the text, which came later.
  EXPECT_EQ(c->line(), "ignore b");
  // The class does not change here; setting it again is enough to make b the latest among equals.
  run_table(*c, {{"screen_set b -priority info", {"success", "listen b"}}});
  EXPECT_EQ(shown(native), "B          ");
  // a is still hidden, so the display falls to the native text and not to the other screen.
  run_table(*c, {{"screen_del b", {"ignore b", "success"}}});
  EXPECT_EQ(shown(native), "SAME");
  end_run(run);
}

TEST(ServiceLcdproc, ByeClosesWithoutAReplyAndItsScreensGo) {
  LcdRun run;
  ASSERT_TRUE(run.ready()) << run.sim().err();
  auto c = run.greeted();
  Client native(run.sim().socket());
  ASSERT_TRUE(c);
  // Priority 10 lies below the screen's 64, so this text is covered while the screen exists and
  // shows again once it is gone.
  ASSERT_EQ(native.ask("text \"UNDER\" 10"), "ok");
  run_table(*c, {
                    {"screen_add s", {"success", "listen s"}},
                    {"widget_add s w string", {"success"}},
                    {"widget_set s w 1 1 OVER", {"success"}},
                });
  EXPECT_EQ(shown(native), "OVER       ");
  // Both requests go out in one write. Reading "<closed>" as the very next line shows that neither
  // the bye nor the noop behind it was answered.
  c->send_raw("bye\nnoop\n");
  EXPECT_EQ(c->line(), "<closed>");
  EXPECT_EQ(shown(native), "UNDER");
  end_run(run);
}

// Exclusive keys go to their holder always, shared ones while the holder's
// screen shows; client_del_key gives a key back.
TEST(ServiceLcdproc, ReservedKeysReachTheirClient) {
  // The script presses a button only after the text before it has been shown, so the test decides
  // the moment of each press by what it draws.
  LcdRun run("expect \"KEYS\" 60s\nremote UP\nremote DOWN\nexpect \"MORE\" 60s\nremote UP\n" +
             kEndScript);
  ASSERT_TRUE(run.ready()) << run.sim().err();
  auto a = run.greeted(), b = run.greeted();
  ASSERT_TRUE(a && b);
  run_table(*a, {{"client_add_key -exclusively Up", {"success"}},
                 {"client_add_key -shared Down", {"success"}}});
  // A refused key is named in a line of its own, and the closing success still follows for the
  // request as a whole.
  run_table(*b, {{"client_add_key Up Down Enter", {"huh? Could not reserve key \"Up\"", "success"}},
                 {"client_add_key -frob Up", {"huh? Invalid option \"-frob\""}}});
  run_table(*b, {{"screen_add b", {"success", "listen b"}}});
  // a's screen must be the later one: its shared Down is delivered only while its own screen
  // shows.
  run_table(*a,
            {{"screen_add a", {"success", "listen a"}}, {"widget_add a w string", {"success"}}});
  EXPECT_EQ(b->line(), "ignore b");
  // The keys come as soon as the panel shows the text: no noop after these.
  expect_exchange(*a, {"widget_set a w 1 1 KEYS", {"success"}});
  EXPECT_EQ(a->line(), "key Up");
  EXPECT_EQ(a->line(), "key Down");
  // a has to give Up back first, since b's exclusive request would be refused while a holds it.
  run_table(*a, {{"client_del_key Up", {"success"}}});
  run_table(*b, {{"client_add_key -exclusively Up", {"success"}}});
  expect_exchange(*a, {"widget_set a w 1 1 MORE", {"success"}});
  EXPECT_EQ(b->line(), "key Up");
  // a's screen is the one showing, yet the second Up went to b alone: an exclusive key does not
  // follow the display.
  expect_nothing_more(*a, "the second Up");
  end_run(run);
}

// A client that leaves gives its keys back: a media centre that restarts
// reserves its navigation keys again, and gets them.
TEST(ServiceLcdproc, AClientThatLeavesGivesItsKeysBack) {
  LcdRun run("expect \"AFTER\" 60s\nremote OK\n" + kEndScript);
  ASSERT_TRUE(run.ready()) << run.sim().err();
  Client native(run.sim().socket());
  auto first = run.greeted();
  ASSERT_TRUE(first);
  // The reservation is exclusive on purpose: were it not given back when this client leaves, the
  // second client's request for Enter would be refused.
  run_table(*first, {{"client_add_key -exclusively Enter", {"success"}},
                     {"screen_add f", {"success", "listen f"}},
                     {"widget_add f w string", {"success"}},
                     {"widget_set f w 1 1 BEFORE", {"success"}}});
  EXPECT_EQ(shown(native), "BEFORE     ");
  // A bare close with no bye, as when a client crashes. The service learns of it in its own time,
  // hence the polling below, which allows about five seconds.
  first->hang_up();
  // Its screen goes when the service has seen it leave.
  std::string now = shown(native);
  for (int i = 0; i < 500 && now == "BEFORE     "; ++i) {
    std::this_thread::sleep_for(10ms);
    now = shown(native);
  }
  // Must hold before the second client asks for the key, or its request could arrive while the
  // first still holds it.
  ASSERT_NE(now, "BEFORE     ");
  auto second = run.greeted();
  ASSERT_TRUE(second);
  run_table(*second, {{"client_add_key -exclusively Enter", {"success"}},
                      {"screen_add s", {"success", "listen s"}},
                      {"widget_add s w string", {"success"}}});
  expect_exchange(*second, {"widget_set s w 1 1 AFTER", {"success"}});
  // The panel's OK button reaches the client as the key Enter. The longer limit matches the 60
  // seconds the script gives its expect.
  EXPECT_EQ(second->line(60s), "key Enter");
  end_run(run);
}

// A scroller longer than its window steps while its screen shows: there
// and back for h, round for m.
TEST(ServiceLcdproc, AScrollerStepsOnThePanel) {
  // Thirteen letters in a window of eleven leave two steps, so the offsets run 0, 1, 2, 1, 0, one
  // expect for each. The button is pressed only after the last of them.
  LcdRun run(
      "expect \"abcdefghijk\" 60s\nexpect \"bcdefghijkl\" 60s\nexpect \"cdefghijklm\" 60s\n"
      "expect \"bcdefghijkl\" 60s\nexpect \"abcdefghijk\" 60s\nremote OK\n" +
      kEndScript);
  ASSERT_TRUE(run.ready()) << run.sim().err();
  auto c = run.greeted();
  ASSERT_TRUE(c);
  // The key is reserved before the scroller gets its text, so the client already holds it when the
  // script reaches the press.
  run_table(*c, {
                    {"screen_add s", {"success", "listen s"}},
                    {"widget_add s w scroller", {"success"}},
                    {"client_add_key Enter", {"success"}},
                    {"widget_set s w 1 1 11 1 h 1 abcdefghijklm", {"success"}},
                });
  // The panel has seen every step when it presses the key.
  EXPECT_EQ(c->line(60s), "key Enter");
  end_run(run);
}

TEST(ServiceLcdproc, AnIdleServiceWithAnLcdprocClientSleeps) {
  if (FRONT_CROSSCOMPILING) GTEST_SKIP() << "under the emulator the pid is the emulator's";
  LcdRun run;
  ASSERT_TRUE(run.ready()) << run.sim().err();
  auto c = run.greeted();
  Client native(run.sim().socket());
  ASSERT_TRUE(c);
  run_table(*c, {{"screen_add s", {"success", "listen s"}},
                 {"widget_add s w string", {"success"}},
                 {"widget_set s w 1 1 {idle}", {"success"}}});
  // Taken from the native connection, because peer credentials belong to Unix sockets and the
  // LCDproc side is TCP.
  const pid_t service = native.peer_pid();
  // Lets the work caused by the requests above die down before the first count is taken.
  std::this_thread::sleep_for(300ms);
  const long before = vm_kib(service, "voluntary_ctxt_switches");
  std::this_thread::sleep_for(1s);
  // The count grows when the process goes to sleep by itself, so a timer ticking several times a
  // second would pass the two allowed here. vm_kib serves for this because it returns the number
  // after any field name in /proc's status.
  EXPECT_LE(vm_kib(service, "voluntary_ctxt_switches") - before, 2);
  end_run(run);
}

// ---- A hostile client's table: one fixture, a row a way to break the service.

enum class Do : unsigned char {
  Ask,     // client `who` sends `text`; its replies, then nothing more
  Shown,   // the display shows `text`
  Stays,   // and still does a few frames later
  Quiet,   // `who` more connections that never say a word
  Busy,    // one more connection is refused
  Closes,  // the quiet connections are let go
  Enters,  // a new client from 127.0.0.`who` is greeted
  Unread,  // a client that floods and never reads is let go
};

struct Step {
  Do what;
  // Its meaning depends on `what`: the index of a client for Ask, a number of connections for
  // Quiet, and the last part of the 127.0.0.x source address for Enters.
  int who = 0;
  std::string text;
  std::vector<std::string> replies;
};

struct Hostile {
  // Also becomes the name of the generated test, so it must be unique and made of letters, digits
  // and underscores.
  const char *name;
  std::vector<Step> steps;
};

// GoogleTest finds this by argument lookup, so it has to stay in Hostile's namespace. Without it a
// failing row would be printed as raw bytes.
void PrintTo(const Hostile &row, std::ostream *out) { *out << row.name; }

Step ask(int who, std::string text, std::vector<std::string> replies) {
  return {Do::Ask, who, std::move(text), std::move(replies)};
}
Step look(Do what, std::string text) { return {what, 0, std::move(text), {}}; }
Step act(Do what, int who = 0) { return {what, who, {}, {}}; }

// Screen `prefix`0 .. `prefix`(n-1), each taking the display from the one before.
std::vector<Step> screens(int who, const std::string &prefix, int n) {
  // For prefix a the first screen is answered by success, listen a0 and the second by success,
  // ignore a0, listen a1. This holds only if the client's screens take the display in turn with no
  // other screen in between.
  std::vector<Step> steps;
  for (int i = 0; i < n; ++i) {
    const std::string id = prefix + std::to_string(i);
    std::vector<std::string> replies{"success"};
    if (i > 0) replies.push_back("ignore " + prefix + std::to_string(i - 1));
    replies.push_back("listen " + id);
    steps.push_back(ask(who, "screen_add " + id, replies));
  }
  return steps;
}

// The left side is a copy that grows along a chain of +. A bare brace list cannot be an operand,
// which is why the rows spell out std::vector<Step>{...}.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The number counts from 0 and is put between `before` and `after`, so "widget_add s w" and "
// scroller" give widget_add s w0 scroller, then w1, and so on.
std::vector<Step> repeated(int who, int n, const std::string &before, const std::string &after,
                           const std::vector<std::string> &replies) {
  std::vector<Step> steps;
  for (int i = 0; i < n; ++i)
    steps.push_back(ask(who, before + std::to_string(i) + after, replies));
  return steps;
}

// The limits of a 32-bit int, kept as text because they are pasted into request lines.
const std::string kInt = "2147483647", kMinInt = "-2147483648";

// Lines caused by another client wait in the connection until its next step: in the quota row
// "ignore a7" was sent when client 1's b took the display, but is read with screen_del a0. That
// row pins 8 screens, 32 widgets and 16 keys to a client, with the widgets counted across its
// screens. In the row of integer limits, a num at the lowest value draws 0 and one at the highest
// draws the colon.
const std::vector<Hostile> kHostile = {
    {"AScrollerWiderThanAnyDisplayDrawsOnlyTheDisplay",
     std::vector<Step>{ask(0, "screen_add s", {"success", "listen s"})} +
         repeated(0, 4, "widget_add s w", " scroller", {"success"}) +
         repeated(0, 4, "widget_set s w", " 1 1 " + kInt + " 1 h 1 abc", {"success"}) +
         std::vector<Step>{look(Do::Shown, "abc        ")}},
    {"NumbersAtTheIntegersLimitsDrawWithinTheDisplay",
     {ask(0, "screen_add s", {"success", "listen s"}), ask(0, "widget_add s a string", {"success"}),
      ask(0, "widget_set s a " + kMinInt + " " + kMinInt + " x", {"success"}),
      ask(0, "widget_add s b string", {"success"}),
      ask(0, "widget_set s b " + kInt + " 1 y", {"success"}),
      ask(0, "widget_add s c hbar", {"success"}),
      ask(0, "widget_set s c 1 1 " + kMinInt, {"success"}),
      ask(0, "widget_add s d vbar", {"success"}), ask(0, "widget_set s d 2 1 " + kInt, {"success"}),
      ask(0, "widget_add s e num", {"success"}), ask(0, "widget_set s e 4 " + kMinInt, {"success"}),
      ask(0, "widget_add s f num", {"success"}), ask(0, "widget_set s f 5 " + kInt, {"success"}),
      ask(0, "widget_add s g frame", {"success"}),
      ask(0, "widget_set s g " + kMinInt + " 1 " + kInt + " " + kInt + " 9 9 h " + kMinInt,
          {"success"}),
      ask(0, "widget_add s h string -in g", {"success"}),
      ask(0, "widget_set s h 9 1 inframe", {"success"}),
      ask(0, "widget_add s i scroller", {"success"}),
      ask(0, "widget_set s i " + kInt + " 1 " + kMinInt + " 1 m " + kInt + " far", {"success"}),
      // The frame starts off the display: its origin one column left of it.
      look(Do::Shown, " # 0:  infr")}},
    {"AnHbarLongerThanTheDisplayLeavesTheNextWidgetAlone",
     {ask(0, "screen_add a", {"success", "listen a"}), ask(0, "widget_add a bar hbar", {"success"}),
      ask(1, "screen_add b", {"success", "listen b"}), ask(1, "widget_add b w string", {"success"}),
      ask(0, "widget_set a bar 1 1 643", {"ignore a", "success"}),
      ask(0, "widget_set a bar 1 1 1000", {"success"}), ask(1, "widget_set b w 1 1 B", {"success"}),
      look(Do::Shown, "B          "),
      ask(1, "screen_set b -priority hidden", {"success", "ignore b"}),
      ask(0, "noop", {"listen a", "noop complete"}), look(Do::Shown, "===========")}},
    {"AScrollerAtTheLowestSpeedShowsOnlyItsText",
     {ask(0, "screen_add s", {"success", "listen s"}),
      ask(0, "widget_add s w scroller", {"success"}),
      ask(0, "widget_set s w 1 1 11 1 h " + kMinInt + " " + std::string(127, 'a'), {"success"}),
      look(Do::Stays, "aaaaaaaaaaa")}},
    {"ARefusalQuotesALongWordCutAndEndsItsLine",
     {ask(0, "screen_set " + std::string(200, 'X') + " -priority 1",
          {"huh? Invalid screen id \"" + std::string(64, 'X') + "\""}),
      ask(0, std::string(220, 'y'), {"huh? Invalid command \"" + std::string(64, 'y') + "\""})}},
    {"ASetWithoutOptionsIsAnswered",
     {ask(0, "client_set", {"success"}), ask(0, "screen_add s", {"success", "listen s"}),
      ask(0, "screen_set s", {"success"})}},
    {"OneClientHoldsAtMostItsQuota",
     screens(0, "a", 8) +
         std::vector<Step>{ask(0, "screen_add a8", {"huh? Too many screens"}),
                           ask(1, "screen_add b", {"success", "listen b"}),
                           ask(0, "screen_del a0", {"ignore a7", "success"})} +
         repeated(0, 32, "widget_add a5 w", " string", {"success"}) +
         std::vector<Step>{ask(0, "widget_add a2 w string", {"huh? Too many widgets"}),
                           ask(1, "widget_add b w string", {"success"})} +
         repeated(0, 16, "client_add_key K", "", {"success"}) +
         std::vector<Step>{
             ask(0, "client_add_key K16", {"huh? Could not reserve key \"K16\"", "success"}),
             ask(1, "client_add_key K16", {"success"})}},
    {"ConnectionsThatNeverSayHelloLetOthersIn",
     {act(Do::Quiet, 6), act(Do::Busy), act(Do::Closes), act(Do::Enters, 1)}},
    {"AnotherAddressHasItsOwnShare", {act(Do::Quiet, 6), act(Do::Busy), act(Do::Enters, 2)}},
    {"ASessionThatNeverReadsLetsOthersIn", {act(Do::Unread), act(Do::Enters, 1)}},
};

// A connection to the service's port from 127.0.0.`host`.
int connect_from(int host, int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK - 1 + static_cast<uint32_t>(host));
  bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
  // A small receive buffer: a client that never reads fills it soon.
  const int small = 2048;
  // Has to come before connect, as a TCP buffer size set later may not take effect on the
  // connection.
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) return fd;
  close(fd);
  return -1;
}

// True when the service let the connection go within `limit`; nothing read.
bool let_go(int fd, std::chrono::milliseconds limit) {
  // POLLRDHUP and not POLLIN, so replies waiting unread do not count as an end. Errors and
  // hang-ups are reported without being asked for, so a reset counts as well. A negative
  // descriptor is ignored by poll and runs into the limit, giving false.
  pollfd p{fd, POLLRDHUP, 0};
  return poll(&p, 1, static_cast<int>(limit.count())) == 1;
}

class LcdprocHostile : public ::testing::TestWithParam<Hostile> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run_.ready()) << run_.sim().err();
    // The connection is a temporary and closes at the end of this statement, so it is not kept
    // open during the row.
    ASSERT_TRUE(run_.connect());  // the port listens
  }
  void TearDown() override {
    for (int fd : quiet_) close(fd);
    quiet_.clear();
    clients_.clear();
    end_run(run_);
  }
  // Clients are greeted on first use, along with those of lower index, so rows made only of raw
  // connections open none. The returned reference survives growth of the vector, which holds
  // pointers.
  Client &client(int who) {
    while (clients_.size() <= static_cast<size_t>(who)) clients_.push_back(run_.greeted());
    return *clients_[static_cast<size_t>(who)];
  }
  void take(const Step &s);

  LcdRun run_;
  std::vector<std::unique_ptr<Client>> clients_;
  std::vector<int> quiet_;
};

void LcdprocHostile::take(const Step &s) {
  Client native(run_.sim().socket());
  switch (s.what) {
    case Do::Ask:
      expect_exchange(client(s.who), {s.text, s.replies});
      return expect_nothing_more(client(s.who), s.text);
    case Do::Shown: EXPECT_EQ(shown(native), s.text); return;
    case Do::Stays:
      // Four looks 200 ms apart. The scrolled text is one repeated letter, so a step within it
      // changes nothing, while a cell drawn from outside the text would show.
      for (int i = 0; i < 4; ++i, std::this_thread::sleep_for(200ms))
        EXPECT_EQ(shown(native), s.text) << "look " << i;
      return;
    case Do::Quiet:
      for (int i = 0; i < s.who; ++i) quiet_.push_back(connect_from(1, run_.port()));
      return;
    case Do::Busy: {
      Client late(TcpPort{run_.port()});
      EXPECT_EQ(late.line(), "err busy");
      return;
    }
    case Do::Closes:
      // The limit applies to each connection in turn, not to the group.
      for (int fd : quiet_) EXPECT_TRUE(let_go(fd, 15s));
      return;
    case Do::Enters: {
      const int fd = connect_from(s.who, run_.port());
      // Leaves only this function; the loop in HoldsTheService is what stops the row.
      ASSERT_GE(fd, 0);
      ::send(fd, "hello\n", 6, MSG_NOSIGNAL);
      char reply[128] = {};
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, 10000);
      // MSG_DONTWAIT keeps a poll that timed out from turning into an endless wait: n is then
      // negative and the empty string fails the comparison.
      const ssize_t n = recv(fd, reply, sizeof reply - 1, MSG_DONTWAIT);
      close(fd);
      EXPECT_EQ(std::string(reply, n > 0 ? static_cast<size_t>(n) : 0),
                "connect LCDproc 0.5.9 protocol 0.3 lcd wid 11 hgt 1 cellwid 5 cellhgt 8\n");
      return;
    }
    case Do::Unread: {
      const int fd = connect_from(1, run_.port());
      ASSERT_GE(fd, 0);
      std::string flood = "hello\n";
      // The 2000 requests take about 10 kB, but each is answered by a line of 43 bytes, some 86 kB
      // in all, far more than the small receive buffer asked for in connect_from.
      for (int i = 0; i < 2000; ++i) flood += "info\n";
      ::send(fd, flood.data(), flood.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      EXPECT_TRUE(let_go(fd, 30s));
      // Its places went with it: the share of its address is whole again.
      close(fd);
      // Six connections fill an address's share, as the Quiet rows show. Five here leave room for
      // exactly the newcomer of the next step, which would be refused if the flooding session
      // still held its place.
      for (int i = 0; i < 5; ++i) quiet_.push_back(connect_from(1, run_.port()));
      return;
    }
  }
}

TEST_P(LcdprocHostile, HoldsTheService) {
  // Stops at the first failed step, since later ones build on the screens and connections left by
  // earlier ones.
  for (size_t i = 0; i < GetParam().steps.size() && !HasFailure(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    take(GetParam().steps[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, LcdprocHostile, ::testing::ValuesIn(kHostile),
                         [](const auto &info) { return std::string(info.param.name); });

struct Words {
  std::string line;
  std::vector<std::string> words;
};

TEST(ServiceLcdproc, RequestLinesSplitIntoWords) {
  // Quotes may open in the middle of a word, so x"y z"w is one word, and an unclosed quote runs to
  // the end of the line. Backslash escapes count only inside quotes: a bare a\n keeps its
  // backslash. Braces keep quotes literally, and an empty pair of either kind is still a word.
  const std::vector<Words> cases = {
      {"widget_set s w 1 1 {CPU [    ]}", {"widget_set", "s", "w", "1", "1", "CPU [    ]"}},
      {"client_set -name \"lcdvc\"", {"client_set", "-name", "lcdvc"}},
      {"  a\t b  ", {"a", "b"}},
      {"say \"a\\\"b\\n\\tc\\\\\"", {"say", "a\"b\n\tc\\"}},
      {"say {a \"b\" c}", {"say", "a \"b\" c"}},
      {"say x\"y z\"w", {"say", "xy zw"}},
      {"say \"\" {}", {"say", "", ""}},
      {"say \"open to the end", {"say", "open to the end"}},
      {"say a\\n", {"say", "a\\n"}},
      {"", {}},
  };
  for (const Words &c : cases) {
    paneld::Words w;
    paneld::split_words(std::span<const char>(c.line.data(), c.line.size()), w);
    std::vector<std::string> got(w.word, w.word + w.count);
    EXPECT_EQ(got, c.words) << c.line;
  }
}

struct Mapped {
  std::string in, shown;
};

// UTF-8 where it is UTF-8, Latin-1 byte by byte where it is not; accents
// dropped; control characters blank; the rest as the one mark.
TEST(ServiceLcdproc, CharactersMapOntoWhatThePanelShows) {
  // Several bytes can become one cell: the euro sign gives E and the ellipsis a single dot. Tab
  // and newline turn into blanks, but DEL and the C1 controls get the question mark. An invalid
  // sequence is read byte by byte, so C0 AF gives A and then a dash. The euro literal is split
  // because the 5 after \xAC would count as a hex digit.
  const std::vector<Mapped> cases = {
      {"plain ASCII ~", "plain ASCII ~"},
      {"\xC3\xA9t\xC3\xA9 \xC3\x80 \xC3\x9F \xC3\xB1", "ete A s n"},  // UTF-8 Latin-1 letters
      {"\xE9t\xE9 \xC0 \xDF \xF1", "ete A s n"},                      // the same in Latin-1
      {"\xE2\x80\x9Cquote\xE2\x80\x9D \xE2\x80\x93 \xE2\x82\xAC"
       "5\xE2\x80\xA6",
       "\"quote\" - E5."},
      {"\xE2\x98\x83 \xF0\x9F\x8E\xB5", "? ?"},  // snowman, a note
      {"a\tb\nc", "a b c"},
      {"\x7F\x80\x9F", "???"},  // DEL and C1 controls
      {"\xC0\xAF", "A-"},       // overlong: Latin-1 bytes
      {"\xED\xA0\x80", "i ?"},  // a surrogate: Latin-1 bytes
      {"\xC3", "A"},            // cut short: Latin-1
      {"\xA0\xA3\xB0\xBF\xD7\xF7", " Lo?x/"},
  };
  for (const Mapped &m : cases) {
    char out[64];
    const size_t n = paneld::to_panel_text(std::span<const char>(m.in.data(), m.in.size()), out);
    EXPECT_EQ(std::string(out, n), m.shown) << m.in;
  }
  // Four bytes hold three characters and the terminating zero. The returned length leaves the zero
  // out, so cut text reports 3 and is still a valid C string.
  char small[4];
  EXPECT_EQ(paneld::to_panel_text(std::span<const char>("abcdef", 6), small), 3u);
  EXPECT_STREQ(small, "abc");
}

}  // namespace
