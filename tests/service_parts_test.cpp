// front_paneld's parts on their own: the request parser, a client's queue
// with its overflow, the display's sharing rule, the key lines and the clock.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "front_panel.h"
#include "service/display_share.h"
#include "service/key_line.h"
#include "service/millis.h"
#include "service/outbox.h"
#include "service/request.h"

namespace {

using namespace paneld;

// The span carries the string's length, so the parser gets the line without a newline and has to
// stop by count.
Refusal parse(const std::string &line, Request &r) {
  return parse_request(std::span<const char>(line), r);
}

// The fields after the line are what the Request must hold. For verbs that take no number, the
// number is only a filler and is not compared.
struct Good {
  const char *line;
  Verb verb;
  int number;
  bool on;
  const char *text;
  bool keep;
};

// A missing number depends on the verb: text falls back to 0, clear to -1, which keeps it apart
// from an explicit "clear 0". Numbers may be decimal or hex, so 0x10 is 16 and 0x2A is 42. The
// word keep is a switch only after the text; as the first argument, in "text keep", it is the text
// itself.
constexpr Good kGood[] = {
    {"text \"HELLO\"", Verb::Text, 0, false, "HELLO", false},
    {"text HELLO 7", Verb::Text, 7, false, "HELLO", false},
    {"  text   \"A \\\"B\\\" \\\\C\"\t255 ", Verb::Text, 255, false, "A \"B\" \\C", false},
    {"text \"\" 0x10 keep", Verb::Text, 16, false, "", true},
    {"text keep", Verb::Text, 0, false, "keep", false},
    // The longest text the panel takes: 63 characters.
    {"text \"012345678901234567890123456789012345678901234567890123456789012\"", Verb::Text, 0,
     false, "012345678901234567890123456789012345678901234567890123456789012", false},
    {"clear", Verb::Clear, -1, false, "", false},
    {"clear 3", Verb::Clear, 3, false, "", false},
    {"led 0x2A", Verb::Led, 42, false, "", false},
    {"brightness 0", Verb::Brightness, 0, false, "", false},
    {"display on", Verb::Display, 0, true, "", false},
    {"keys off", Verb::Keys, 0, false, "", false},
    {"clock sync", Verb::ClockSync, 0, false, "", false},
    {"power-off", Verb::PowerOff, 0, false, "", false},
};

TEST(ServiceRequest, WellFormedLinesParseToTheirRequest) {
  for (const Good &g : kGood) {
    Request r;
    ASSERT_EQ(parse(g.line, r), Refusal::Ok) << g.line;
    EXPECT_EQ(r.verb, g.verb) << g.line;
    // What the parser leaves in number for these four verbs is left open, so only verbs that use
    // it are compared.
    if (g.verb != Verb::Display && g.verb != Verb::Keys && g.verb != Verb::ClockSync &&
        g.verb != Verb::PowerOff) {
      EXPECT_EQ(r.number, g.number) << g.line;
    }
    EXPECT_EQ(r.on, g.on) << g.line;
    if (g.verb == Verb::Text) {
      // The string built for the parse call is gone by now, so the Request must own its text and
      // not point into the line.
      EXPECT_STREQ(r.text, g.text) << g.line;
    }
    EXPECT_EQ(r.keep, g.keep) << g.line;
  }
}

TEST(ServiceRequest, IconNamesAndTheirSwitch) {
  // The names stand in the order of the Icon values, because the index is cast to an Icon below.
  // The loop runs to kIconCount, so a new icon needs its name added here too.
  const char *names[] = {"network", "timer", "green", "red", "mute", "motion"};
  for (size_t i = 0; i < kIconCount; ++i) {
    Request r;
    ASSERT_EQ(parse(std::string("icon ") + names[i] + " on", r), Refusal::Ok);
    EXPECT_EQ(r.icon, static_cast<Icon>(i));
    EXPECT_TRUE(r.on);
    EXPECT_STREQ(icon_name(r.icon), names[i]);
  }
}

TEST(ServiceRequest, NumbersStopAtTheirLimitWithoutWrapping) {
  Request r;
  // Twenty nines exceed even an unsigned 64-bit integer; the number must be refused, not wrapped
  // into a small one that looks valid.
  EXPECT_EQ(parse("led 99999999999999999999", r), Refusal::Arguments);
  // A prefix without digits is no number, and neither is one with a plus sign.
  EXPECT_EQ(parse("led 0x", r), Refusal::Arguments);
  EXPECT_EQ(parse("led +4", r), Refusal::Arguments);
  EXPECT_EQ(parse("led 255", r), Refusal::Ok);
}

TEST(ServiceRequest, NeverReadsPastTheLine) {
  // The line ends inside a quoted word and after an escape: nothing beyond counts.
  const char buffer[] = "text \"ABC\\\" tail";
  Request r;
  // Nine bytes give text "ABC with the quote still open, although the buffer goes on.
  EXPECT_EQ(parse_request(std::span<const char>(buffer, 9), r), Refusal::Quote);
  // Eleven bytes end in an escaped quote, which belongs to the text and does not close it.
  EXPECT_EQ(parse_request(std::span<const char>(buffer, 11), r), Refusal::Quote);
  EXPECT_EQ(parse_request(std::span<const char>(buffer, 0), r), Refusal::Empty);
}

// Sends the queue through a socket pair and returns what arrives. One flush has to pass everything
// on, since there is no second try.
std::string drain(Outbox &box) {
  int fds[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
  EXPECT_TRUE(box.flush(fds[0]));
  std::string got;
  char chunk[8192];
  ssize_t n;
  // Ends the stream so that the read loop sees its end instead of blocking. It must come after the
  // flush, which could not write any more.
  shutdown(fds[0], SHUT_WR);
  while ((n = read(fds[1], chunk, sizeof chunk)) > 0) got.append(chunk, static_cast<size_t>(n));
  close(fds[0]);
  close(fds[1]);
  return got;
}

void push(Outbox &box, const std::string &line) {
  box.push(std::span<const char>(line.data(), line.size()));
}

// Each line is 10 bytes, so 1000 lines make 10,000 bytes for a queue of 4096, and the oldest have
// to go.
TEST(ServiceOutbox, OverflowDropsTheOldestLinesAndSaysSoOnce) {
  Outbox box;
  const int lines = 1000;
  for (int i = 0; i < lines; ++i) push(box, "line " + std::to_string(1000 + i) + "\n");
  EXPECT_LE(box.size(), kOutboxSize);
  const std::string got = drain(box);
  ASSERT_EQ(got.rfind("err overflow\n", 0), 0u) << got.substr(0, 40);
  EXPECT_EQ(got.find("err overflow", 1), std::string::npos);
  // What is left is the newest lines, whole and in order, up to the last one.
  int expect = -1;
  // Skips the mark: "err overflow" and its newline are 13 bytes.
  size_t at = 13;
  while (at < got.size()) {
    size_t nl = got.find('\n', at);
    ASSERT_NE(nl, std::string::npos);
    const int n = std::stoi(got.substr(at + 5, nl - at - 5));
    // Which line survives first is not fixed; from there on each number must follow the one
    // before.
    if (expect >= 0) {
      EXPECT_EQ(n, expect);
    }
    expect = n + 1;
    at = nl + 1;
  }
  // The last line is 1999, so 2000 is expected next. Had no line been left, this would still be -1
  // and fail.
  EXPECT_EQ(expect, 1000 + lines);
}

TEST(ServiceOutbox, ALineCutByTheSocketFinishesBeforeTheMark) {
  Outbox box;
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  int small = 1;  // the kernel's least: a few hundred bytes go out at once
  setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  // The socket full of one-byte writes: each freed one makes room for a
  // piece of the queue that ends where the kernel says, mid-line.
  int junk = 0;
  while (send(fds[0], "z", 1, MSG_DONTWAIT) == 1) ++junk;
  // 100 lines of 31 bytes are 3100 bytes, which fit the queue, so nothing is dropped before the
  // socket cuts a line.
  for (int i = 0; i < 100; ++i) push(box, std::string(30, static_cast<char>('a' + i % 26)) + "\n");
  char z;
  ASSERT_EQ(read(fds[1], &z, 1), 1);
  --junk;
  ASSERT_TRUE(box.flush(fds[0]));
  ASSERT_FALSE(box.empty()) << "the socket took everything: no line was cut";
  // The queue held whole lines of 31 bytes, so a remainder means that part of a line has gone out
  // and its rest is at the head of the queue.
  ASSERT_NE(box.size() % 31, 0u) << "the socket stopped on a line's end";
  // Another 12,400 bytes force the overflow while that rest still waits. Dropping it would join
  // the sent half to another line.
  for (int i = 0; i < 400; ++i) push(box, std::string(30, static_cast<char>('A' + i % 26)) + "\n");
  std::string got;
  char chunk[4096];
  // Takes out exactly the filler bytes still in the socket, so that what is collected starts with
  // the queue's first line.
  for (; junk > 0; --junk) ASSERT_EQ(read(fds[1], &z, 1), 1);
  // Reading comes first in each round because the previous flush left bytes waiting and the read
  // makes room for the next one. The limit on rounds keeps a stuck queue from looping for ever.
  for (int rounds = 0; rounds < 1000 && !box.empty(); ++rounds) {
    ssize_t n = read(fds[1], chunk, sizeof chunk);
    if (n > 0) got.append(chunk, static_cast<size_t>(n));
    ASSERT_TRUE(box.flush(fds[0]));
  }
  close(fds[0]);
  ssize_t n;
  while ((n = read(fds[1], chunk, sizeof chunk)) > 0) got.append(chunk, static_cast<size_t>(n));
  close(fds[1]);
  size_t at = 0, marks = 0;
  while (at < got.size()) {
    size_t nl = got.find('\n', at);
    ASSERT_NE(nl, std::string::npos);
    const std::string line = got.substr(at, nl - at);
    // A line is one letter 30 times over, so a short line or one joined from two others differs
    // from its first letter repeated.
    if (line == "err overflow")
      ++marks;
    else
      ASSERT_EQ(line, std::string(30, line[0])) << "a line cut or mixed at byte " << at;
    at = nl + 1;
  }
  // Hundreds of lines were dropped, yet the reader is told once.
  EXPECT_EQ(marks, 1u);
}

TEST(ServiceOutbox, LinesThatExactlyFillTheQueueAllGoOutUnchanged) {
  Outbox box;
  std::string sent;
  for (int i = 0; i < 64; ++i) {
    std::string line = "key " + std::to_string(100 + i) + " ";
    // "key 100 " is 8 bytes, so 55 letters and the newline bring it to 64; 64 such lines make 4096
    // bytes.
    line += std::string(63 - line.size(), static_cast<char>('a' + i % 26)) + "\n";
    ASSERT_EQ(line.size(), 64u);
    push(box, line);
    sent += line;
  }
  ASSERT_EQ(sent.size(), kOutboxSize);
  EXPECT_EQ(box.size(), kOutboxSize);
  // A queue filled to its last byte has not overflowed, so neither a mark nor a lost line may
  // show.
  EXPECT_EQ(drain(box), sent);
}

TEST(ServiceOutbox, ALineLargerThanTheQueueIsNotQueued) {
  Outbox box;
  // A single line of kOutboxSize bytes is already refused, though many lines adding up to that
  // size are taken above.
  push(box, std::string(kOutboxSize, 'x'));
  EXPECT_TRUE(box.empty());
}

// The priorities are 1, 5, 5 and 4. C beats B by its later order, 3 against 2; B wins once its
// order is 9; with both let go, D's 4 beats A's 1. With no claim held the answer is -1.
TEST(ServiceDisplay, HighestPriorityShowsTheLatestAmongEquals) {
  Claim claims[4];
  EXPECT_EQ(showing_claim(claims), -1);
  claims[0] = {true, 1, 1, "A"};
  claims[1] = {true, 5, 2, "B"};
  claims[2] = {true, 5, 3, "C"};
  claims[3] = {true, 4, 4, "D"};
  EXPECT_EQ(showing_claim(claims), 2);
  claims[1].order = 9;
  EXPECT_EQ(showing_claim(claims), 1);
  claims[1].held = claims[2].held = false;
  EXPECT_EQ(showing_claim(claims), 3);
}

struct KeyCase {
  int value;
  int kind;
  int model;
  int front_flag;
  const char *line;  // "" for no key
};

// For kinds 7 and 8 the high byte gives side and action: 01 and 02 are remote and front presses,
// F1 and F2 their releases. The low byte is the key: 0x0A becomes 26 on model 1, while model 2
// already sends 0x1A, which is 26. For kinds 2 and 5 the value is the code itself and front_flag
// picks the side. A code of 0xFE means no key in both forms.
constexpr KeyCase kKeys[] = {
    {0x010A, 7, 1, 0, "key CH_UP 26 press remote\n"},
    {0x020A, 7, 1, 0, "key FNT_UP 26 press front\n"},
    {0xF10A, 7, 1, 0, "key CH_UP 26 release remote\n"},
    {0xF211, 7, 1, 0, "key FNT_MENU 68 release front\n"},
    {0x0201, 7, 1, 0, "key NUM_1 1 press front\n"},   // no front name: the remote one
    {0x012B, 7, 1, 0, "key Home 50 press remote\n"},  // the table's trailing blank goes
    {0x012E, 7, 1, 0, "key USB_EJECT 92 press remote\n"},
    {0x0140, 7, 1, 0, "key UNKNOWN 64 press remote\n"},
    {0x01FE, 7, 1, 0, ""},
    {0xF1FE, 8, 1, 0, ""},
    {0x010A, 8, 1, 0, "key CH_UP 26 press remote\n"},
    {0xF20A, 8, 1, 0, "key FNT_UP 26 release front\n"},
    {0x011A, 7, 2, 0, "key CH_UP 26 press remote\n"},  // front model 2: common codes
    {0xF21A, 8, 2, 0, "key FNT_UP 26 release front\n"},
    {26, 2, 1, 0, "key CH_UP 26 press remote\n"},
    {26, 2, 1, 1, "key FNT_UP 26 press front\n"},
    {241, 5, 1, 0, "key POWER? 241 press remote\n"},
    {254, 5, 1, 0, ""},
};

TEST(ServiceKeyLine, ResultsBecomeNamedLines) {
  for (const KeyCase &k : kKeys) {
    KeyEvent e;
    // frontpanel_board_facts takes the model before the kind, the reverse of their order in
    // KeyCase.
    const bool got =
        key_event_of(k.value, frontpanel_board_facts(k.model, k.kind), k.front_flag, e);
    ASSERT_EQ(got, k.line[0] != '\0') << std::hex << k.value;
    if (!got) continue;
    char line[64];
    const size_t n = format_key_line(e, line);
    EXPECT_EQ(std::string(line, n), k.line) << std::hex << k.value << " kind " << k.kind;
  }
}

// The box's clock readings: seconds in its 32-bit `long`. 2^31 ms is 24 days
// 20:31:23.648 of uptime; a box runs for months.
struct ClockCase {
  // Fixed at 32 bits so that a host with a 64-bit long checks the same range as the box.
  int32_t seconds;
  long nanoseconds;
  Millis ms;
};

// Nanoseconds are cut, not rounded: 999999999 gives 999. The row for 4294967 s and 296 ms is
// exactly 2^32 ms, where an unsigned 32-bit count would fall back to 0.
constexpr ClockCase kClock[] = {
    {0, 999999999, 999},
    {2147483, 647000000, 2147483647},  // the last millisecond a 32-bit long holds
    {2147483, 648000000, 2147483648},
    {2147484, 0, 2147484000},
    {4294967, 296000000, 4294967296},
    {INT32_MAX, 999999999, 2147483647999},
};

TEST(ServiceClock, MillisecondsOfTheBoxsSecondsDoNotWrap) {
  for (const ClockCase &c : kClock)
    EXPECT_EQ(millis_of(c.seconds, c.nanoseconds), c.ms) << c.seconds << " s";
}

// A limit set just before the wrap is over a few seconds after it, and what
// is left of it is what poll is given.
TEST(ServiceClock, ADeadlineAcrossTheWrapComesDue) {
  // The deadline is 2147482000 + 5000 = 2147487000 ms, past 2^31. At 2147484 s there are 3000 ms
  // left, at 2147487 s none, and at 2147490 s the -3000 becomes 0.
  const Millis set = millis_of(int32_t{2147482}, 0);
  const Millis deadline = set + 5000;
  EXPECT_EQ(poll_ms(deadline - millis_of(int32_t{2147484}, 0)), 3000);
  EXPECT_EQ(poll_ms(deadline - millis_of(int32_t{2147487}, 0)), 0);
  EXPECT_EQ(poll_ms(deadline - millis_of(int32_t{2147490}, 0)), 0);
}

struct PollCase {
  Millis left;
  int ms;
};

// poll takes a negative timeout as waiting without end, so an overdue deadline must become 0.
// Plain narrowing to int would go wrong both ways: -2147483649 would turn into INT_MAX, a wait of
// weeks, and 2^40 into 0, a loop that never sleeps.
constexpr PollCase kPoll[] = {
    {INT64_MIN, 0},
    {-2147483649, 0},
    {-1, 0},
    {0, 0},
    {1, 1},
    {INT_MAX, INT_MAX},
    {Millis{INT_MAX} + 1, INT_MAX},
    {Millis{1} << 40, INT_MAX},
};

TEST(ServiceClock, PollIsGivenWhatIsLeftWithinItsInt) {
  for (const PollCase &c : kPoll) EXPECT_EQ(poll_ms(c.left), c.ms) << c.left;
}

}  // namespace
