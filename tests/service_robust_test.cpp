// front_paneld against hostile or careless clients, a panel line that hangs
// up, a planted socket path, and signals mid-traffic.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <random>

#include "pty_peer.h"
#include "service_helpers.h"

namespace {

using namespace service_test;

// A nonzero result fails the calling test and prints the run's error output. Tests that start
// SimRun with kEndScript call this last; those with a script of their own call run.finish()
// instead.
void end_run(SimRun &run) { EXPECT_EQ(show_end_text(run), 0) << run.err(); }

// A request as the client types it, without its newline, and the whole reply line that must come
// back.
struct BadLine {
  const char *line;
  const char *reply;
};

// The replies also fix which error wins: a second quoted string is bad-quoting rather than
// bad-arguments, and TEXT is unknown because request names are case-sensitive. Numbers stop at
// 255, so 256 is refused. The long text has 64 characters; one of 50 is accepted in the
// overlong-line test below.
constexpr BadLine kBadLines[] = {
    {"", "err empty"},
    {"   \t ", "err empty"},
    {"frobnicate", "err unknown-request"},
    {"TEXT \"x\"", "err unknown-request"},
    {"text", "err bad-arguments"},
    {"text \"a\" 256", "err bad-arguments"},
    {"text \"a\" -1", "err bad-arguments"},
    {"text \"a\" 1 2", "err bad-arguments"},
    {"text \"unterminated", "err bad-quoting"},
    {"text \"a\"b", "err bad-quoting"},
    {"text \"a\\qb\"", "err bad-quoting"},
    {"text \"a\" \"b\"", "err bad-quoting"},
    {"text \"\x01\x02\"", "err bad-text"},
    {"text \"0123456789012345678901234567890123456789012345678901234567890123\"", "err bad-text"},
    {"led", "err bad-arguments"},
    {"led 256", "err bad-arguments"},
    {"led 0x1G", "err bad-arguments"},
    {"led 4 4", "err bad-arguments"},
    {"brightness ten", "err bad-arguments"},
    {"icon", "err bad-arguments"},
    {"icon sun on", "err bad-arguments"},
    {"icon red maybe", "err bad-arguments"},
    {"display", "err bad-arguments"},
    {"display dim", "err bad-arguments"},
    {"clock", "err bad-arguments"},
    {"clock set", "err bad-arguments"},
    {"sleep now", "err bad-arguments"},
    {"keys", "err bad-arguments"},
    {"state please", "err bad-arguments"},
    {"version 2 3 4 5 6", "err bad-arguments"},
    {"clear all", "err bad-arguments"},
};

TEST(ServiceRobust, MalformedRequestsGetErrAndTheConnectionStays) {
  SimRun run("ZB50", "7", kEndScript);
  ASSERT_TRUE(run.ready()) << run.err();
  Client c(run.socket());
  // One client sends every row, so a closed connection or a surplus reply line would show up as a
  // wrong answer to the next row.
  for (const BadLine &bad : kBadLines) EXPECT_EQ(c.ask(bad.line), bad.reply) << bad.line;
  EXPECT_EQ(c.ask("text \"CRLF\"\r"), "ok")
      << "a carriage return before the newline is no part of the request";
  EXPECT_EQ(c.ask("version"), "ok front_paneld 1.0.0 kind=7 model=1");
  end_run(run);
}

TEST(ServiceRobust, KeptTextsOnePerPriorityAtMostEightAndClearedByPriority) {
  SimRun run("ZB50", "7", kEndScript);
  ASSERT_TRUE(run.ready()) << run.err();
  {
    // The inner block ends the writer's connection before the second client looks, so whatever is
    // still shown then was held by the service and not by a client.
    Client writer(run.socket());
    // Priorities 0 to 7 take all eight places, each with its own text: K0 at 0 up to K7 at 7.
    for (int p = 0; p < 8; ++p)
      EXPECT_EQ(writer.ask("text \"K" + std::to_string(p) + "\" " + std::to_string(p) + " keep"),
                "ok");
    // A ninth priority needs a ninth place and is refused, although 8 would outrank all the
    // others.
    EXPECT_EQ(writer.ask("text \"K8\" 8 keep"), "err no-room");
    // Works with the table full, since replacing the text of priority 7 takes no new place.
    EXPECT_EQ(writer.ask("text \"NEW7\" 7 keep"), "ok")
        << "a kept text of a priority in use replaces it";
  }
  Client c(run.socket());
  EXPECT_EQ(c.ask("state").substr(0, 14), "ok text=\"NEW7\"") << "kept texts outlive their client";
  EXPECT_EQ(c.ask("clear 7"), "ok");
  EXPECT_EQ(c.ask("state").substr(0, 12), "ok text=\"K6\"");
  EXPECT_EQ(c.ask("clear 200"), "ok") << "clearing a priority with no text is no fault";
  // Sent without keep, so MINE belongs to this client and stands beside the kept K6 of the same
  // priority instead of replacing it.
  EXPECT_EQ(c.ask("text \"MINE\" 6"), "ok");
  EXPECT_EQ(c.ask("state").substr(0, 14), "ok text=\"MINE\"") << "the latest among equals shows";
  // The bare clear takes away this client's MINE and leaves the kept K6, which therefore comes
  // back.
  EXPECT_EQ(c.ask("clear"), "ok");
  EXPECT_EQ(c.ask("state").substr(0, 12), "ok text=\"K6\"");
  end_run(run);
}

TEST(ServiceRobust, OverlongLinesAreRefusedOnceAndSkipped) {
  SimRun run("ZB50", "7", kEndScript);
  ASSERT_TRUE(run.ready()) << run.err();
  Client c(run.socket());
  // The opening (6 bytes), 50 letters and the closing quote make 57 bytes; 199 spaces fill the
  // line to exactly 256. The text itself stays short, so only the line's length is being tested.
  const std::string limit = "text \"" + std::string(50, 'A') + "\"" + std::string(256 - 57, ' ');
  ASSERT_EQ(limit.size(), 256u);
  EXPECT_EQ(c.ask(limit), "ok") << "256 bytes is within the limit";
  // One more space makes 257 bytes, the shortest line that is refused.
  EXPECT_EQ(c.ask(limit + " "), "err too-long");
  // A line hundreds of times the limit, with a good request right behind it: the service must drop
  // everything up to the newline and then answer version as usual.
  c.send_raw("text \"" + std::string(100000, 'B') + "\"\nversion\n");
  EXPECT_EQ(c.line(), "err too-long");
  EXPECT_EQ(c.line(), "ok front_paneld 1.0.0 kind=7 model=1");
  EXPECT_EQ(c.line(200ms), "<none>") << "one refusal per long line";
  // The refused line was full of Bs; the text accepted first must still be the one shown.
  EXPECT_NE(c.ask("state").find("AAAA"), std::string::npos) << "the long lines changed the display";
  end_run(run);
}

TEST(ServiceRobust, BinaryGarbageGetsOneErrPerLineAndHurtsNoOne) {
  SimRun run("ZB50", "7", kEndScript);
  ASSERT_TRUE(run.ready()) << run.err();
  // The second client holds a text throughout, to show that one client's garbage leaves another's
  // state alone.
  Client c(run.socket()), other(run.socket());
  ASSERT_EQ(other.ask("text \"KEEP\" 4"), "ok");
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(16);
  std::string garbage;
  int lines = 0;
  for (int i = 0; i < 20000; ++i) {
    char byte = static_cast<char>(random() & 0xFF);
    // A random newline would end a line that the counter has not seen, and the number of replies
    // expected would be wrong.
    if (byte == '\n') continue;
    garbage += byte;
    // Cuts fall at i = 0, 97, 194 and so on, which keeps the lines well below the 256-byte limit,
    // so they are judged by their content. A cut whose byte was skipped above is skipped too,
    // joining two lines, and the count stays right because it rises only with an added newline.
    if (i % 97 == 0) {
      garbage += '\n';
      ++lines;
    }
  }
  // Ends the bytes left after the last cut; without it they would wait as an unfinished request
  // and get no reply.
  garbage += "\n";
  ++lines;
  c.send_raw(garbage);
  int errs = 0;
  for (int i = 0; i < lines; ++i) {
    std::string l = c.line();
    if (l.rfind("err ", 0) == 0) ++errs;
    // Stops at the first missing reply rather than waiting out the timeout for each of the
    // remaining lines.
    ASSERT_NE(l, "<none>") << "reply " << i << " of " << lines;
  }
  EXPECT_EQ(errs, lines);
  EXPECT_EQ(other.ask("state").substr(0, 15), "ok text=\"KEEP\" ");
  end_run(run);
}

TEST(ServiceRobust, SixtyFourClientsComeAndGoTheSeventeenthOnRefusedAndMemoryStaysFlat) {
  SimRun run("ZB50", "7", kEndScript);
  ASSERT_TRUE(run.ready()) << run.err();
  // Filled in by churn, which captures it by reference, so it is valid only after the first call.
  pid_t service = 0;
  // Each round: 64 connect at once; the first 16 are served, the rest get
  // one "err busy" line and are closed; then all leave.
  auto churn = [&](int rounds) {
    for (int r = 0; r < rounds; ++r) {
      std::vector<std::unique_ptr<Client>> many;
      // All 64 are connected before any is asked, so the 16 places go to the first 16 in the order
      // they connected, and the loops below can tell served from refused by index.
      for (int i = 0; i < 64; ++i) many.push_back(std::make_unique<Client>(run.socket()));
      for (int i = 0; i < 16; ++i)
        ASSERT_EQ(many[i]->ask("text \"C" + std::to_string(i) + "\" " + std::to_string(i % 4) +
                               "\nkeys on"),
                  "ok")
            << "round " << r << " client " << i;
      // The ask above sent two requests in one string and took only the first reply; this reads
      // the second, for keys on.
      for (int i = 0; i < 16; ++i) ASSERT_EQ(many[i]->line(), "ok");
      for (int i = 16; i < 64; ++i) {
        ASSERT_EQ(many[i]->line(), "err busy") << "round " << r << " client " << i;
        ASSERT_EQ(many[i]->line(), "<closed>");
      }
      service = many[0]->peer_pid();
    }
  };
  churn(2);  // every slot used once: the tables are all touched
  // Measured after the warm-up, so memory touched for the first time is not counted as growth. In
  // an AddressSanitizer build the comparison that uses it is left out, hence maybe_unused.
  [[maybe_unused]] const long rss = vm_kib(service, "VmRSS");
  const long data = vm_kib(service, "VmData");
  churn(16);
  // Connects after 18 rounds of 64. If departed clients kept their places, this one would be
  // refused as busy, and clients=1 shows that nobody but this client is still counted.
  Client c(run.socket());
  const std::string state = c.ask("state");
  EXPECT_NE(state.find("clients=1"), std::string::npos) << state;
  EXPECT_NE(state.find("text=\"\""), std::string::npos)
      << "a departed client's text stayed: " << state;
  if (!FRONT_CROSSCOMPILING) {  // under the emulator the pid is the emulator's
    EXPECT_EQ(vm_kib(service, "VmData"), data);
#ifndef __SANITIZE_ADDRESS__
    // AddressSanitizer's quarantine and shadow pages grow the resident set of
    // a sanitized service with no allocation of its own; its VmData above
    // still has to stay put.
    EXPECT_LE(vm_kib(service, "VmRSS") - rss, 8) << "resident memory grew over the churn";
#endif
  }
  end_run(run);
}

std::vector<std::string> lines_until_quiet(Client &c, std::chrono::milliseconds first) {
  std::vector<std::string> out;
  // Key events come 20 ms apart, so a 1.5 s silence means the stream is over and not merely
  // between two keys.
  for (std::string l = c.line(first); l != "<none>" && l != "<closed>"; l = c.line(1500ms))
    out.push_back(l);
  return out;
}

TEST(ServiceRobust, ASubscriberThatNeverReadsOverflowsAloneWhileOthersGetEveryKey) {
  // 200 keys at 25 a second: a press and a release, 20 ms apart.
  std::string script = "expect \"GO\" 30s\n";
  // Each round takes 40 ms, so the 200 keys make 400 events over about 8 seconds.
  for (int i = 0; i < 200; ++i)
    script += "remote press 0x0A\nwait 20ms\nremote release 0x0A\nwait 20ms\n";
  SimRun run("ZB50", "7", script + kEndScript);
  ASSERT_TRUE(run.ready()) << run.err();
  Client one(run.socket()), two(run.socket()), sleeper(run.socket());
  int small = 1024;
  setsockopt(sleeper.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  // Each subscription is confirmed before GO is sent, and the script plays no key before it sees
  // GO, so no reader can miss the first one.
  ASSERT_EQ(one.ask("keys on"), "ok");
  ASSERT_EQ(two.ask("keys on"), "ok");
  ASSERT_EQ(sleeper.ask("keys on"), "ok");
  // The sleeper's queue is filled by its own requests before the keys come.
  std::string states;
  for (int i = 0; i < 200; ++i) states += "state\n";
  sleeper.send_raw(states);
  Client driver(run.socket());
  ASSERT_EQ(driver.ask("text \"GO\""), "ok");
  // Both readers read while the keys come: each gets the same lines, whole.
  std::vector<std::string> got_two;
  std::thread second([&] { got_two = lines_until_quiet(two, 30s); });
  const std::vector<std::string> got_one = lines_until_quiet(one, 30s);
  // The thread writes got_two, so it must have ended before the two lists are compared.
  second.join();
  EXPECT_EQ(got_one, got_two);
  for (const std::string &l : got_one)
    ASSERT_TRUE(l == "key CH_UP 26 press remote" || l == "key CH_UP 26 release remote") << l;
  ASSERT_EQ(got_one.size(), 400u);
  // Presses stand at even indexes and releases at odd ones, so a lost, doubled or swapped event
  // shows here with its position.
  for (size_t i = 0; i < got_one.size(); ++i)
    EXPECT_EQ(got_one[i], i % 2 == 0 ? "key CH_UP 26 press remote" : "key CH_UP 26 release remote")
        << i;
  // Now the sleeper reads: one overflow line, then the newest lines, whole.
  int overflows = 0, keys = 0;
  std::string last;
  // Replies to the earlier state requests may still be queued among the keys, so they are accepted
  // too, as long as each line is whole.
  for (const std::string &l : lines_until_quiet(sleeper, 2s)) {
    if (l == "err overflow")
      ++overflows;
    else if (l.rfind("key CH_UP 26 ", 0) == 0)
      ++keys, last = l;
    else
      ASSERT_EQ(l.rfind("ok text=", 0), 0u) << "a line cut or mixed: " << l;
  }
  EXPECT_EQ(overflows, 1);
  EXPECT_GT(keys, 0);
  // Fewer keys than the 400 the readers got proves that lines were really dropped for the sleeper.
  EXPECT_LT(static_cast<size_t>(keys), got_one.size());
  EXPECT_EQ(last, got_one.back()) << "the newest lines are the ones kept";
  end_run(run);
}

TEST(ServiceRobust, SigtermMidTrafficStopsCleanlyAndRemovesTheSocket) {
  SimRun run("ZB50", "7", "wait 60s\nquit\n");
  ASSERT_TRUE(run.ready()) << run.err();
  // Sends no request, so the first thing it can read is the end of its connection.
  Client busy(run.socket());
  const pid_t service = busy.peer_pid();
  std::atomic<bool> stop{false};
  std::thread traffic([&] {
    // The thread has its own client and never reads the replies, so the signal arrives with
    // requests and unread answers under way.
    Client c(run.socket());
    for (int i = 0; !stop && c.connected(); ++i)
      c.send_raw("text \"T" + std::to_string(i % 100) + "\"\nstate\n");
  });
  std::this_thread::sleep_for(300ms);
  kill(service, SIGTERM);
  EXPECT_EQ(busy.line(5s), "<closed>");
  // The thread uses run and stop by reference, so it has to be told to end and be joined before
  // the test goes on.
  stop = true;
  traffic.join();
  // The connection may close a little before the path is removed; this allows up to 100 times 10
  // ms, one second.
  for (int i = 0; i < 100 && fs::exists(run.socket()); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(fs::exists(run.socket()));
  run.finish(2s);
  EXPECT_NE(run.log().find("exit status 0"), std::string::npos) << run.log();
}

TEST(ServiceRobust, StartedWithClosedStandardDescriptorsItsConsoleLinesStayOffTheLine) {
  // Kind 8's LED operation prints two console lines: they must not become
  // bytes on the panel's line, which would otherwise take descriptor 1.
  SimRun run("8", "8", "expect \"9999\" 30s\nquit\n", {},
             {"/bin/sh", "-c", "exec \"$@\" <&- >&-", "sh"});
  // The sh wrapper closes descriptors 0 and 1 and then runs the command it gets in "$@", the last
  // "sh" only filling $0. The next files the service opens would be given those low numbers.
  ASSERT_TRUE(run.ready()) << run.err();
  Client c(run.socket());
  EXPECT_EQ(c.ask("led 4"), "ok");
  EXPECT_EQ(c.ask("text \"9999\""), "ok");
  EXPECT_EQ(run.finish(), 0) << run.err();
  const std::string log = run.log();
  // The frame for led 4 must be in the log in one piece, with no console text between its bytes.
  EXPECT_NE(log.find("AA 20 42 00 04 66"), std::string::npos) << log;
  EXPECT_EQ(log.find("junk"), std::string::npos) << log;
}

// A stale socket: bound once, nobody listening.
bool leave_stale_socket(const std::string &path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
  const bool bound = bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
  // Closing does not remove the name that bind created, so a socket file stays behind with no one
  // to accept connections.
  close(fd);
  return bound;
}

TEST(ServiceAlone, ALiveSocketIsRefusedAStaleOneReplaced) {
  PtyPeer peer;
  TempDir dir;
  const std::string sock = dir.file("sock");
  ASSERT_TRUE(leave_stale_socket(sock));
  Alone first(sock);
  ASSERT_TRUE(wait_for_socket(sock, 20s)) << first.err();
  struct stat st {};
  ASSERT_EQ(stat(sock.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0660u);
  // Started while the first still serves the path: it must give up with status 1 and leave the
  // socket file as it is.
  Alone second(sock);
  EXPECT_EQ(second.wait(), 1);
  EXPECT_EQ(second.err(), "front_paneld: another service is serving " + sock + "\n");
  Client c(sock);
  EXPECT_EQ(c.ask("version"), "ok front_paneld 1.0.0 kind=2 model=1")
      << "the second one broke the first";
  EXPECT_EQ(first.stop(), 0);
  EXPECT_FALSE(fs::exists(sock));
}

// A link to a dead socket would pass for a stale socket if it were followed.
TEST(ServiceAlone, APlantedLinkOrFileAtTheSocketPathIsNeverFollowedOrRemoved) {
  TempDir dir;
  const std::string target = dir.file("precious", "keep me\n"), link = dir.file("link"),
                    file = dir.file("file", "x");
  const std::string dead = dir.file("dead"), to_dead = dir.file("to-dead");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  ASSERT_TRUE(leave_stale_socket(dead));
  ASSERT_EQ(symlink(dead.c_str(), to_dead.c_str()), 0);
  // A link to a plain file, a plain file, and a link to a dead socket. The last is the hard one,
  // because stat would report a socket where lstat reports a link.
  for (const std::string &path : {link, file, to_dead}) {
    Alone a(path);
    EXPECT_EQ(a.wait(), 1) << path;
    EXPECT_EQ(a.err(), "front_paneld: " + path + " exists and is not a socket; not replaced\n");
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read_file(target), "keep me\n");
  EXPECT_TRUE(fs::is_symlink(to_dead));
  EXPECT_TRUE(fs::is_socket(dead));
}

TEST(ServiceAlone, BadCommandLinesExitTwoWithTheUsage) {
  TempDir dir;
  for (std::vector<std::string> args :
       std::vector<std::vector<std::string>>{{},
                                             {"-m", "9"},
                                             {"-m", "ZB31"},
                                             {"-m", "ZB50", "-p", "IR_SONY"},
                                             {"-m", "7", "extra"},
                                             {"--bogus"}}) {
    args.insert(args.begin(), FRONT_PANELD_BINARY);
    pid_t pid = spawn(on_target(args), dir.file("o"), dir.file("e"));
    EXPECT_EQ(wait_for(pid, 10s), 2) << args.size();
    EXPECT_NE(read_file(dir.file("e")).find("Usage: front_paneld"), std::string::npos);
  }
  // These options parse well and the failure comes from looking up the group, so the status is 1
  // and no longer the 2 of a usage error.
  pid_t pid = spawn(on_target({FRONT_PANELD_BINARY, "--socket", "/x", "-m", "ZB50", "--group",
                               "no_such_group_16"}),
                    dir.file("o"), dir.file("e"));
  EXPECT_EQ(wait_for(pid, 10s), 1);
}

// A service binary and whether each optional front-end is built into it.
struct Build {
  const char *binary;
  bool lircd, uinput;
};

// A front-end left out of the build takes its code, its option and its
// lines in --help with it; LCDproc's port stays.
TEST(ServiceAlone, TheHelpAndTheOptionsAreThoseOfTheFrontEndsBuilt) {
  TempDir dir;
  for (const Build &b :
       {Build{FRONT_PANELD_BINARY, FRONT_PANELD_LIRCD != 0, FRONT_PANELD_UINPUT != 0},
        Build{FRONT_PANELD_LCDPROC_BINARY, false, false}}) {
    pid_t pid = spawn(on_target({b.binary, "--help"}), dir.file("o"), dir.file("e"));
    EXPECT_EQ(wait_for(pid, 10s), 0) << b.binary;
    const std::string help = read_file(dir.file("o"));
    EXPECT_NE(help.find("--lcdproc"), std::string::npos) << b.binary;
    EXPECT_EQ(help.find("--lircd PATH") != std::string::npos, b.lircd) << help;
    EXPECT_EQ(help.find("--uinput") != std::string::npos, b.uinput) << help;
    for (const std::vector<std::string> &option :
         std::vector<std::vector<std::string>>{{"--lircd", dir.file("lircd")}, {"--uinput"}}) {
      // An option that is built in would be accepted and start the service, so only the missing
      // ones are tried.
      if (option[0] == "--lircd" ? b.lircd : b.uinput) continue;
      // The rest of the command line is valid, which leaves the unknown option as the only cause
      // for status 2.
      std::vector<std::string> args{b.binary, "-m", "ZB50", "--socket", dir.file("sock")};
      args.insert(args.end(), option.begin(), option.end());
      pid = spawn(on_target(args), dir.file("o"), dir.file("e"));
      EXPECT_EQ(wait_for(pid, 10s), 2) << b.binary << " " << option[0];
      EXPECT_NE(read_file(dir.file("e")).find("Usage: front_paneld"), std::string::npos);
    }
  }
}

TEST(ServiceAlone, APanelLineThatHangsUpIsReportedAndClientsAreStillServed) {
  auto peer = std::make_unique<PtyPeer>();
  TempDir dir;
  const std::string sock = dir.file("sock");
  Alone a(sock);
  ASSERT_TRUE(wait_for_socket(sock, 20s)) << a.err();
  Client c(sock);
  ASSERT_EQ(c.ask("text \"UP\""), "ok");
  peer->hang_up();
  std::string led;
  // The service may notice the hang-up only after some requests, so led is asked again for up to
  // 300 turns of 10 ms.
  for (int i = 0; i < 300 && led != "err panel-down"; ++i) {
    led = c.ask("led 4");
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(led, "err panel-down");
  EXPECT_EQ(c.ask("text \"STILL\""), "ok") << "texts are kept for when the line is back";
  // STILL was accepted but could not be sent, so state goes on reporting UP.
  EXPECT_NE(c.ask("state").find("text=\"UP\""), std::string::npos)
      << "state shows what the panel last got";
  EXPECT_EQ(a.stop(), 0);
  EXPECT_NE(
      a.err().find("front_paneld: the panel's pty hung up; its name may be another terminal's now: "
                   "not opened again\n"),
      std::string::npos)
      << a.err();
}

}  // namespace
