// front_paneld's loop as a box lives with it: asleep when idle, fair to
// every client, the box's scripts beside it, a line that hangs up or floods,
// a user who hoards connections, two services started at once.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <time.h>

#include <atomic>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "front_panel.h"
#include "pty_peer.h"
#include "service/panel_ops.h"
#include "service_helpers.h"

namespace {

using namespace service_test;

void end_run(SimRun &run) { EXPECT_EQ(show_end_text(run), 0) << run.err(); }

long status_field(pid_t pid, const std::string &field) { return vm_kib(pid, field); }

size_t count_of(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Lines a client has been sent so far, read without waiting.
int lines_waiting(Client &c) {
  int n = 0;
  while (c.line(0ms) != "<none>") ++n;
  return n;
}

TEST(ServiceLoop, AnIdleServiceSleepsUntilSomethingComes) {
  if (FRONT_CROSSCOMPILING) GTEST_SKIP() << "under the emulator the pid is the emulator's";
  SimRun run("ZB50", "7", kEndScript);
  ASSERT_TRUE(run.ready()) << run.err();
  Client c(run.socket());
  ASSERT_EQ(c.ask("keys on"), "ok");
  const pid_t service = c.peer_pid();
  std::this_thread::sleep_for(300ms);
  const long before = status_field(service, "voluntary_ctxt_switches");
  std::this_thread::sleep_for(1s);
  // The old loop woke 28 times a second.
  EXPECT_LE(status_field(service, "voluntary_ctxt_switches") - before, 2);
  EXPECT_EQ(c.ask("version").rfind("ok front_paneld", 0), 0u);
  end_run(run);
}

// Each panel request takes the line for a while: a client that pipelines
// them gets one a turn, and another client's request is answered in the next.
TEST(ServiceLoop, APipelineOfPanelRequestsTakesTurnsWithOtherClients) {
  SimRun run("ZB50", "7", kEndScript);
  ASSERT_TRUE(run.ready()) << run.err();
  Client busy(run.socket()), other(run.socket());
  ASSERT_EQ(other.ask("version").rfind("ok", 0), 0u);
  std::string burst;
  for (int i = 0; i < 200; ++i) burst += "led " + std::to_string(i % 8) + "\n";
  busy.send_raw(burst);
  ASSERT_EQ(busy.line(), "ok");
  ASSERT_EQ(other.ask("state").rfind("ok text=", 0), 0u);
  // The old loop did a whole read (about 85 of these) before anyone else.
  EXPECT_LT(lines_waiting(busy), 20);
  for (int got = 1 + lines_waiting(busy); got < 200; ++got) ASSERT_EQ(busy.line(), "ok") << got;
  end_run(run);
}

// Two clients that pipeline panel requests take turns, and the turns start
// one client further each time: the panel meets their requests in an order
// that flips, where a loop that always starts at the lowest slot keeps one
// client first for ever. The later client's burst is sent first, so that a
// turn that finds only one of them waiting cannot pass for a flip.
TEST(ServiceLoop, TwoPipeliningClientsAreServedFirstInTurn) {
  SimRun run("ZB50", "7", kEndScript);
  ASSERT_TRUE(run.ready()) << run.err();
  Client low(run.socket());
  ASSERT_EQ(low.ask("version").rfind("ok", 0), 0u);
  Client high(run.socket());
  ASSERT_EQ(high.ask("version").rfind("ok", 0), 0u);
  constexpr int kEach = 60;
  std::string lows, highs;
  for (int i = 0; i < kEach; ++i) lows += "led 4\n", highs += "led 6\n";
  high.send_raw(highs);
  low.send_raw(lows);
  for (int i = 0; i < kEach; ++i) {
    ASSERT_EQ(low.line(), "ok") << i;
    ASSERT_EQ(high.line(), "ok") << i;
  }
  end_run(run);
  // The panel's order of the two clients' LED frames (the start-up's own
  // LED is neither), while both had some left.
  std::string order;
  for (const Event &e : parse_log(run.log())) {
    if (e.kind != "cmd") continue;
    if (e.hex == "25 04 04 2D") order += 'L';
    if (e.hex == "25 04 06 2F") order += 'H';
  }
  ASSERT_EQ(count_of(order, "L"), static_cast<size_t>(kEach)) << order;
  ASSERT_EQ(count_of(order, "H"), static_cast<size_t>(kEach)) << order;
  const std::string both = order.substr(0, std::min(order.rfind('L'), order.rfind('H')) + 1);
  EXPECT_TRUE(both.find("LL") != std::string::npos || both.find("HH") != std::string::npos)
      << "one client was first in every turn: " << order;
}

TEST(ServiceLoop, PipelinedTextsCoalesceAndOnlyWhatShowsIsWritten) {
  SimRun run("ZB50", "7", kEndScript);
  ASSERT_TRUE(run.ready()) << run.err();
  Client c(run.socket());
  constexpr int kTexts = 1000;
  std::thread writer([&] {
    for (int i = 0; i < kTexts; ++i) c.send_raw("text \"T" + std::to_string(i) + "\"\n");
  });
  int oks = 0;
  for (int i = 0; i < kTexts; ++i) oks += c.line() == "ok" ? 1 : 0;
  writer.join();
  EXPECT_EQ(oks, kTexts);
  EXPECT_NE(c.ask("state").find("text=\"T999\""), std::string::npos);
  end_run(run);
  const std::vector<Event> log = parse_log(run.log());
  int texts = 0;
  for (const Event &e : log)
    texts += e.kind == "cmd" && e.meaning.find("text \"T") != std::string::npos ? 1 : 0;
  EXPECT_LT(texts, kTexts / 5) << "every text went to the panel";
  EXPECT_NE(find_cmd(log, "", "text \"T999\""), -1);
}

// A stand-in for the box's shell: the script it is asked to run notes its
// pid and start, then takes `seconds` before noting its end.
std::string fake_shell(const TempDir &dir, int seconds) {
  mkdir(dir.file("bin").c_str(), 0755);
  const std::string sh =
      dir.file("bin/sh", "#!/bin/sh\necho \"$$ $*\" >>" + dir.file("ran") + "\nsleep " +
                             std::to_string(seconds) + "\necho end >>" + dir.file("ran") + "\n");
  chmod(sh.c_str(), 0755);
  return dir.file("bin");
}

// A stopped process may stay a zombie a moment, until whoever inherited it reaps it.
bool running(pid_t pid) {
  for (int i = 0; i < 20; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string skip, state;
    if (!(stat >> skip >> skip >> state) || state == "Z") return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

TEST(ServiceLoop, TheStandbyScriptRunsBesideTheLoopAndIsStoppedAtItsLimit) {
  TempDir dir;
  const std::string path = fake_shell(dir, 30) + ":" + std::getenv("PATH");
  setenv("PATH", path.c_str(), 1);
  SimRun run("ZB50", "7", kEndScript, {"--script-limit", "1"});
  ASSERT_TRUE(run.ready()) << run.err();
  Client asker(run.socket()), other(run.socket());
  ASSERT_EQ(asker.ask("sleep"), "ok");
  EXPECT_NE(other.ask("state").find("power=asleep"), std::string::npos)
      << "a client waited on the script";
  std::string err;
  for (int i = 0; i < 100 && err.find("stopped") == std::string::npos; ++i) {
    std::this_thread::sleep_for(50ms);
    err = run.err();
  }
  EXPECT_NE(err.find("front_paneld: sh /DISK2/etc/standby.sh: still running after 1 s; stopped\n"),
            std::string::npos)
      << err;
  const std::string ran = read_file(dir.file("ran"));
  EXPECT_NE(ran.find("/DISK2/etc/standby.sh"), std::string::npos) << ran;
  EXPECT_EQ(ran.find("end"), std::string::npos) << "the script was not stopped: " << ran;
  const pid_t script = static_cast<pid_t>(std::atol(ran.c_str()));
  EXPECT_FALSE(running(script)) << "the stopped script is still there";
  ASSERT_EQ(asker.ask("wake"), "ok");
  end_run(run);
}

// The service's clock set to start 1.6 s before 2^31 ms of uptime (24.8
// days), where milliseconds outgrow the box's 32-bit long: a script's time
// limit set before that moment neither fires at once after it nor never.
std::vector<std::string> near_the_wrap() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // A sanitized service would refuse a preloaded library ahead of its runtime.
  const char *asan = std::getenv("ASAN_OPTIONS");
  return {
      "env", std::string("LD_PRELOAD=") + FRONT_CLOCK_STANDIN,
      "FRONT_TEST_MONOTONIC_SHIFT=" + std::to_string(2147482 - static_cast<long>(now.tv_sec)),
      std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":verify_asan_link_order=0"};
}

struct WrapCase {
  const char *limit;
  int script_seconds;
  bool stopped;
};

constexpr WrapCase kAcrossTheWrap[] = {
    {"10", 2, false},  // ends by itself, well within its limit
    {"3", 30, true},
};

// On the host, where `long` is 64 bits, this shows the deadline arithmetic
// end to end; the box's own 32-bit arithmetic is held by ServiceClock's
// cases, which run on the emulated box too.
TEST(ServiceLoop, AScriptsTimeLimitHoldsAcrossTheClocksWrap) {
  if (FRONT_CROSSCOMPILING) GTEST_SKIP() << "the stand-in clock is preloaded on the host only";
  for (const WrapCase &w : kAcrossTheWrap) {
    SCOPED_TRACE(std::string("--script-limit ") + w.limit);
    TempDir dir;
    const std::string path = fake_shell(dir, w.script_seconds) + ":" + std::getenv("PATH");
    setenv("PATH", path.c_str(), 1);
    SimRun run("ZB50", "7", kEndScript, {"--script-limit", w.limit}, near_the_wrap());
    ASSERT_TRUE(run.ready()) << run.err();
    Client asker(run.socket());
    ASSERT_EQ(asker.ask("sleep"), "ok");
    std::string ran, err;
    for (int i = 0; i < 400 && ran.find("end") == std::string::npos &&
                    err.find("stopped") == std::string::npos;
         ++i) {
      std::this_thread::sleep_for(50ms);
      ran = read_file(dir.file("ran"));
      err = run.err();
    }
    const std::string said = "front_paneld: sh /DISK2/etc/standby.sh: still running after " +
                             std::string(w.limit) + " s; stopped\n";
    EXPECT_EQ(err.find(said) != std::string::npos, w.stopped) << err;
    EXPECT_EQ(ran.find("end") != std::string::npos, !w.stopped) << ran;
    Client later(run.socket());
    EXPECT_NE(later.ask("state").find("power=asleep"), std::string::npos);
    ASSERT_EQ(asker.ask("wake"), "ok");
    end_run(run);
  }
}

// The box's scripts run one at a time: a wake asked for while the standby
// script runs starts once that script has ended, so the time limit watches
// each in turn.
TEST(ServiceLoop, TheWakeScriptWaitsForTheStandbyScriptToEnd) {
  TempDir dir;
  const std::string path = fake_shell(dir, 1) + ":" + std::getenv("PATH");
  setenv("PATH", path.c_str(), 1);
  SimRun run("ZB50", "7", kEndScript);
  ASSERT_TRUE(run.ready()) << run.err();
  Client c(run.socket());
  ASSERT_EQ(c.ask("sleep"), "ok");
  ASSERT_EQ(c.ask("wake"), "ok");
  std::string ran;
  for (int i = 0; i < 400 && count_of(ran, "end\n") < 2; ++i) {
    std::this_thread::sleep_for(25ms);
    ran = read_file(dir.file("ran"));
  }
  // Each line as "PID ARGUMENTS" or "end"; the pids are left out.
  std::istringstream lines(ran);
  std::string order;
  for (std::string line; std::getline(lines, line);)
    order += line == "end" ? "end\n" : line.substr(line.find(' ') + 1) + "\n";
  EXPECT_EQ(order, "/DISK2/etc/standby.sh\nend\n/DISK2/etc/wakeup.sh\nend\n");
  end_run(run);
}

TEST(ServiceLoop, APtyThatHungUpIsNeverOpenedAgainWhenItsNameIsAnotherTerminals) {
  auto peer = std::make_unique<PtyPeer>();
  const std::string name = peer->slave_path();
  TempDir dir;
  const std::string sock = dir.file("sock");
  Alone a(sock);
  ASSERT_TRUE(wait_for_socket(sock, 20s)) << a.err();
  Client c(sock);
  ASSERT_EQ(c.ask("text \"UP\""), "ok");
  peer->hang_up();
  peer.reset();
  // Ptys are numbered from the lowest free one: open until the name comes back.
  std::vector<std::unique_ptr<PtyPeer>> others;
  PtyPeer *reused = nullptr;
  for (int i = 0; i < 64 && reused == nullptr; ++i) {
    others.push_back(std::make_unique<PtyPeer>());
    if (others.back()->slave_path() == name) reused = others.back().get();
  }
  if (reused == nullptr) GTEST_SKIP() << name << " was not handed out again";
  std::this_thread::sleep_for(2500ms);  // two retries of the old loop
  EXPECT_EQ(hex(reused->received()), "") << "the service wrote into another terminal";
  EXPECT_EQ(c.ask("led 4"), "err panel-down");
  EXPECT_EQ(a.stop(), 0);
}

TEST(ServiceLoop, AMissingDeviceIsReportedOnceAndOnceMoreWhenItIsBack) {
  TempDir dir;
  const std::string line = dir.file("line");
  setenv("FRONT_SERIAL_DEVICE", line.c_str(), 1);
  const std::string sock = dir.file("sock");
  Alone a(sock);
  ASSERT_TRUE(wait_for_socket(sock, 20s)) << a.err();
  Client c(sock);
  ASSERT_EQ(c.ask("text \"BACK\""), "ok");
  std::this_thread::sleep_for(3500ms);
  EXPECT_EQ(count_of(a.err(), "Fail to open the front device"), 1u) << a.err();
  PtyPeer peer;  // points FRONT_SERIAL_DEVICE elsewhere: this test's own name stays
  ASSERT_EQ(symlink(peer.slave_path().c_str(), line.c_str()), 0);
  std::string err;
  for (int i = 0; i < 100 && err.find("is back") == std::string::npos; ++i) {
    std::this_thread::sleep_for(50ms);
    err = a.err();
  }
  EXPECT_NE(err.find("front_paneld: the panel's line is back\n"), std::string::npos) << err;
  EXPECT_EQ(count_of(err, "Fail to open the front device"), 1u) << err;
  EXPECT_NE(c.ask("state").find("text=\"BACK\""), std::string::npos);
  EXPECT_EQ(a.stop(), 0);
}

TEST(ServiceLoop, NoiseFromThePanelsSideIsFoldedNotLoggedLineByLine) {
  PtyPeer peer;
  TempDir dir;
  const std::string sock = dir.file("sock");
  Alone a(sock);
  ASSERT_TRUE(wait_for_socket(sock, 20s)) << a.err();
  Client c(sock);
  std::mt19937 random(7);
  Bytes noise(60 * 1024);
  for (uint8_t &b : noise) b = static_cast<uint8_t>(random());
  for (size_t at = 0; at < noise.size(); at += 1024) {
    peer.send(
        Bytes(noise.begin() + static_cast<long>(at), noise.begin() + static_cast<long>(at + 1024)));
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(c.ask("version").rfind("ok front_paneld", 0), 0u);
  std::this_thread::sleep_for(1500ms);  // the last held-back counts come out
  const std::string noisy = a.err();
  // Then quiet: a count already told is not told again, however long the
  // service runs (a late count of lines held back may still come).
  std::this_thread::sleep_for(3s);
  EXPECT_EQ(a.stop(), 0);
  const std::string err = a.err();
  // The old service wrote about 41,000 lines for this.
  EXPECT_LT(count_of(err, "\n"), 200u) << err.substr(0, 2000);
  EXPECT_NE(err.find(" more like: "), std::string::npos) << err.substr(0, 2000);
  std::istringstream quiet(err.substr(noisy.size()));
  std::set<std::string> told_quiet;
  for (std::string line; std::getline(quiet, line);) {
    if (line.find(" more like: ") == std::string::npos) continue;
    EXPECT_EQ(noisy.find(line + "\n"), std::string::npos) << "told again while quiet: " << line;
    EXPECT_TRUE(told_quiet.insert(line).second) << "told twice while quiet: " << line;
  }
}

TEST(ServiceLoop, TwoServicesStartedAtOnceLeaveOneServing) {
  PtyPeer peer;
  TempDir dir;
  const std::string sock = dir.file("sock");
  // --group widens the old gap between the stale check and listen (where the
  // system names groups at all: the emulated box has no /etc/group).
  const group *own = getgrgid(getgid());
  const std::vector<std::string> extra = own != nullptr
                                             ? std::vector<std::string>{"--group", own->gr_name}
                                             : std::vector<std::string>{};
  for (int round = 0; round < 40; ++round) {
    Alone first(sock, extra), second(sock, extra);
    ASSERT_TRUE(wait_for_socket(sock, 20s)) << first.err() << second.err();
    // The one that lost ends, however long a loaded machine takes to run
    // it; the other goes on serving.
    int first_ended = -1, second_ended = -1;
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (first_ended == -1 && second_ended == -1 && std::chrono::steady_clock::now() < until) {
      first_ended = first.wait(5ms);
      if (first_ended == -1) second_ended = second.wait(5ms);
    }
    if (first_ended == -1) first_ended = first.wait(300ms);
    if (second_ended == -1) second_ended = second.wait(300ms);
    ASSERT_TRUE((first_ended == 1) != (second_ended == 1))
        << "round " << round << ": " << first_ended << " " << second_ended << "\n"
        << first.err() << second.err();
    Client c(sock);
    EXPECT_EQ(c.ask("version").rfind("ok front_paneld", 0), 0u) << round;
    (first_ended == 1 ? second : first).stop();
  }
}

// A user's idle connections fill at most their share; root (and the
// service's own user) still get in.
TEST(ServiceLoop, OneUserCannotTakeEveryPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to be another user";
  const group *nogroup = getgrnam("nogroup");
  if (nogroup == nullptr) GTEST_SKIP() << "no group nogroup";
  PtyPeer peer;
  TempDir dir;
  chmod(dir.path().c_str(), 0755);
  const std::string sock = dir.file("sock");
  Alone a(sock, {"--group", "nogroup"});
  ASSERT_TRUE(wait_for_socket(sock, 20s)) << a.err();
  const gid_t gid = nogroup->gr_gid;
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    if (setgid(gid) != 0 || setuid(65534) != 0) _exit(3);
    std::vector<std::unique_ptr<Client>> mine;
    std::string answers;
    for (int i = 0; i < 16; ++i) {
      mine.push_back(std::make_unique<Client>(sock));
      answers += mine.back()->ask("version").substr(0, 6) + "|";
    }
    if (write(pipe_ends[1], answers.data(), answers.size()) < 0) _exit(4);
    close(pipe_ends[1]);
    pause();
    _exit(0);
  }
  close(pipe_ends[1]);
  std::string answers;
  char chunk[512];
  for (ssize_t n; (n = read(pipe_ends[0], chunk, sizeof chunk)) > 0;)
    answers.append(chunk, static_cast<size_t>(n));
  close(pipe_ends[0]);
  EXPECT_EQ(count_of(answers, "ok fro"), 6u) << answers;
  EXPECT_EQ(count_of(answers, "err bu"), 10u) << answers;
  Client root(sock);
  EXPECT_EQ(root.ask("version").rfind("ok front_paneld", 0), 0u);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(a.stop(), 0);
}

// A panel that came back shows everything the service holds, not the text alone.
TEST(ServiceLoop, ReplayPutsBackEveryPartOfTheState) {
  PtyPeer peer;
  init_front(1, 8, 1);
  std::this_thread::sleep_for(300ms);
  paneld::PanelState state;
  std::snprintf(state.text, sizeof state.text, "AB");
  state.led = 4;
  state.brightness = 3;
  state.display_on = false;
  state.icons = 1u << static_cast<unsigned>(paneld::Icon::Red);
  // What the requests themselves sent, one by one.
  peer.clear();
  set_display("AB");
  front_led_control(4);
  vfd_brightness_control(3);
  vfd_onoff(0);
  set_red_led_on();
  ASSERT_TRUE(peer.wait_received(1));
  std::this_thread::sleep_for(100ms);
  const std::string asked = hex(peer.received());
  peer.clear();
  paneld::replay_state(state);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(hex(peer.received()), asked);
  frontdev_close();
}

}  // namespace
