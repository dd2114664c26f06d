// front_test: its command line, its self-test, and its key echo, both as a
// process on the recording peer and stage by stage in this process.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "capture.h"
#include "front_test.h"
#include "ir_fifo.h"
#include "keys/keys.h"
#include "link/link.h"
#include "link_helpers.h"
#include "pauses.h"
#include "pty_peer.h"

#ifndef FRONT_EMULATOR
#define FRONT_EMULATOR ""
#endif

namespace {

using namespace std::chrono_literals;

const std::string kUsage =
    "front_test -p PROTOCOL -m MODEL\n"
    "\t\tPROTOCOL : IR_KALVO,IR_NEC\n"
    "\t\tMODEL\t\t: ZB31S, ZB31S_S, ZB31S_P, ZB70, ZB72K, ZB50\n";

std::string command_for(const std::string &args) {
  return std::string(FRONT_EMULATOR) + FRONT_TEST_BINARY + " " + args;
}

std::string temp_path() {
  char path[] = "/tmp/front_app_XXXXXX";
  const int fd = mkstemp(path);
  if (fd >= 0) close(fd);
  return path;
}

// front_test running in the background with its output in files; it never
// ends by itself, so the test stops it.
class FrontTestProcess {
 public:
  explicit FrontTestProcess(const std::string &args)
      : out_path_(temp_path()), err_path_(temp_path()) {
    const std::string command = "exec " + command_for(args);
    pid_ = fork();
    if (pid_ == 0) {
      const int out = open(out_path_.c_str(), O_WRONLY | O_TRUNC);
      const int err = open(err_path_.c_str(), O_WRONLY | O_TRUNC);
      dup2(out, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
      _exit(127);
    }
  }
  ~FrontTestProcess() {
    stop();
    unlink(out_path_.c_str());
    unlink(err_path_.c_str());
  }
  FrontTestProcess(const FrontTestProcess &) = delete;
  FrontTestProcess &operator=(const FrontTestProcess &) = delete;

  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  std::string out() const { return read_file(out_path_); }
  std::string err() const { return read_file(err_path_); }

 private:
  std::string out_path_, err_path_;
  pid_t pid_ = -1;
};

// Standard output of the process, once it holds `text` or the time is up.
bool wait_for_output(const FrontTestProcess &front, const std::string &text,
                     std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (front.out().find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

bool wait_for_bytes(const PtyPeer &peer, const std::string &expected, std::chrono::seconds limit) {
  return peer.wait_received(unhex(expected).size(), limit);
}

// ---- Command line ----

struct UsageCase {
  const char *name;
  const char *args;
  std::string out;
  int status;  // 0 for the usage asked for, 2 for a command line that cannot run
};

void PrintTo(const UsageCase &c, std::ostream *os) { *os << c.name; }

class Usage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(Usage, PrintsTheUsageAndExitsWithItsStatus) {
  const UsageCase &c = GetParam();
  FILE *pipe = popen(command_for(c.args).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char chunk[256];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
  const int status = pclose(pipe);
  EXPECT_EQ(out, c.out);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), c.status);
}

const UsageCase kUsageCases[] = {
    {"Help", "-h", kUsage, 0},
    {"Version", "-v -p IR_NEC -m ZB50", kUsage, 0},
    {"UnknownOption", "-x 2>/dev/null", kUsage, 2},
    {"OptionWithoutName", "-m ZB50 -p 2>/dev/null", kUsage, 2},
    {"NoProtocol", "-m ZB70", "Invalid arguments\n" + kUsage, 2},
    {"NoModel", "-p IR_NEC", "Invalid arguments\n" + kUsage, 2},
    {"ModelWithoutKind", "-p IR_NEC -m ZB31", "Invalid arguments\n" + kUsage, 2},
    {"NamesAreCaseSensitive", "-p ir_nec -m zb50", "Invalid arguments\n" + kUsage, 2},
    {"Nothing", "", "Invalid arguments\n" + kUsage, 2},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, Usage, ::testing::ValuesIn(kUsageCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct ParseCase {
  const char *name;
  std::vector<std::string> args;
  ParseResult result;
  Options options;
};

void PrintTo(const ParseCase &c, std::ostream *os) { *os << c.name; }

class Parse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parse, AppliesTheNameTables) {
  const ParseCase &c = GetParam();
  std::vector<std::string> words = {"front_test"};
  words.insert(words.end(), c.args.begin(), c.args.end());
  std::vector<char *> argv;
  for (std::string &word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  Options options;
  EXPECT_EQ(parse_options(static_cast<int>(words.size()), argv.data(), options), c.result);
  EXPECT_EQ(options.model, c.options.model);
  EXPECT_EQ(options.stb, c.options.stb);
  EXPECT_EQ(options.skip, c.options.skip);
}

const ParseCase kParseCases[] = {
    {"Zb50", {"-p", "IR_NEC", "-m", "ZB50"}, ParseResult::Ready, {1, 7, 0}},
    {"Zb70", {"-p", "IR_KALVO", "-m", "ZB70"}, ParseResult::Ready, {2, 2, -1}},
    {"Zb72k", {"-m", "ZB72K", "-p", "IR_NEC"}, ParseResult::Ready, {1, 1, -1}},
    {"Zb52sS", {"-p", "IR_NEC", "-m", "ZB52S_S"}, ParseResult::Ready, {1, 5, -1}},
    {"LastKindWinsFullStartupStays",
     {"-p", "IR_NEC", "-m", "ZB50", "-m", "ZB70"},
     ParseResult::Ready,
     {1, 2, 0}},
    {"Zb31KeepsTheEarlierKind",
     {"-p", "IR_NEC", "-m", "ZB70", "-m", "ZB31S_P"},
     ParseResult::Ready,
     {1, 2, -1}},
    {"UnknownProtocolKeepsTheEarlierOne",
     {"-p", "IR_KALVO", "-p", "IR_SONY", "-m", "ZB70"},
     ParseResult::Ready,
     {2, 2, -1}},
    {"Zb31AloneChoosesNothing",
     {"-p", "IR_NEC", "-m", "ZB31S_S"},
     ParseResult::Incomplete,
     {1, -1, -1}},
    {"HelpStops", {"-p", "IR_NEC", "-h", "-m", "ZB50"}, ParseResult::Usage, {1, -1, -1}},
    {"VersionStops", {"-v"}, ParseResult::Usage, {-1, -1, -1}},
    {"UnknownLetterIsBad", {"-p", "IR_NEC", "-q"}, ParseResult::BadOption, {1, -1, -1}},
    {"MissingNameIsBad", {"-m"}, ParseResult::BadOption, {-1, -1, -1}},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, Parse, ::testing::ValuesIn(kParseCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The kind-2 start-up: the test pattern and the icons, then the blank text and
// the icons again.
constexpr char kKind2Startup[] =
    "AA 20 7B 20 21 22 23 24 25 26 27 28 29 20 7A AA 20 62 02 00 40 AA 20 62 01 00 43 "
    "AA 20 7B 10 10 10 10 10 10 10 10 10 10 10 4B AA 20 62 02 00 40 AA 20 62 01 00 43";

TEST(FrontTestProcessRun, SecondModelChoosesTheKind) {
  PtyPeer peer;
  FrontTestProcess front("-p IR_NEC -m ZB50 -m ZB70");
  ASSERT_TRUE(wait_for_bytes(peer, kKind2Startup, 5s));
  EXPECT_TRUE(wait_for_output(front, "init front-\n", 5s));
  front.stop();
  EXPECT_EQ(hex(peer.received()), kKind2Startup);
  EXPECT_EQ(front.out(), "init front+\ninit front-\n");
}

// ---- Self-test and key echo, as a process on kind 7 ----

constexpr char kKind7Startup[] =
    "20 04 80 A4 20 04 82 A6 28 03 2B "
    "24 0E 20 20 20 20 20 20 20 20 20 20 20 92 22 05 07 00 2E 25 04 02 2B";

// Display frame and LED frame of each pass; the pause after each pass is
// checked in this process (SelfTestInProcess), from the pauses it made.
constexpr const char *kSelfTest[] = {
    "22 05 03 00 2A",
    "25 04 00 29",
    "22 05 03 01 2B",
    "25 04 04 2D",
    "22 05 03 00 2A",
    "25 04 00 29",
    "22 05 03 01 2B",
    "25 04 02 2B",
    "22 05 03 00 2A",
    "25 04 00 29",
    "22 05 03 01 2B",
    "25 04 06 2F",
    "22 05 03 00 2A",
    "25 04 00 29",
    "25 04 07 30",
    "22 05 03 00 2A",
    "24 0E 2D 56 46 44 20 54 45 53 54 2D 20 EC",
};

constexpr char kStartupLines[] =
    "init front+\n[ZB50] INITIALIZED END\n[ZB50] SLEEP MODE OFF\ninit front-\n";

// The controller of these process runs answers nothing: an answer raced the
// 40 ms each waited start-up step gives it, which a busy machine (or the
// emulated box) can make it lose, and the run's lines would then depend on
// the machine. Unanswered, each of the five waited steps reports its miss
// after its wait, whatever the load. The answered start-up is checked in
// a process of the library alone (link_startup_test).
constexpr char kUnansweredSteps[] =
    "Fail to Receive ACK 00\nFail to Receive ACK 00\nFail to Receive ACK 00\n"
    "Fail to Receive ACK 00\nFail to Receive ACK 00\n";

std::string self_test_bytes() {
  std::string all;
  for (const char *frame : kSelfTest) all += std::string(" ") + frame;
  return all;
}

TEST(FrontTestProcessRun, SelfTestBlinksCyclesTheLedsAndWritesTheBanner) {
  FakeCommands fake;
  PtyPeer peer;
  FrontTestProcess front("-p IR_NEC -m ZB50");
  const std::string expected = kKind7Startup + self_test_bytes();
  ASSERT_TRUE(wait_for_bytes(peer, expected, 60s));
  link_test::settle();
  front.stop();
  EXPECT_EQ(hex(peer.received()), expected);
  EXPECT_EQ(front.out(), kStartupLines);
  EXPECT_EQ(front.err(), kUnansweredSteps);
}

// Started with its standard output closed, front_test must not find its
// console lines on the panel's line.
TEST(FrontTestProcessRun, StandardOutputClosedKeepsTheLineClean) {
  PtyPeer peer;
  FrontTestProcess front("-p IR_NEC -m ZB50 >&-");
  const std::string expected = kKind7Startup + self_test_bytes();
  ASSERT_TRUE(wait_for_bytes(peer, expected, 60s));
  link_test::settle();
  front.stop();
  EXPECT_EQ(hex(peer.received()), expected);
  EXPECT_EQ(front.err(), kUnansweredSteps);
}

TEST(FrontTestProcessRun, EchoesKeysAndTogglesSleepOnThePowerKey) {
  FakeCommands fake;
  PtyPeer peer;
  FrontTestProcess front("-p IR_NEC -m ZB50");
  ASSERT_TRUE(wait_for_bytes(peer, kKind7Startup + self_test_bytes(), 60s));
  link_test::settle();

  const char *const kSteps[][2] = {
      {"11 05 01 0A 21", "24 0E 30 78 30 41 20 43 48 5F 55 50 20 1A"},
      {"11 05 01 2A 41", "24 0E 30 78 32 41 20 50 4F 57 45 52 3F 39 25 04 01 2A 20 04 81 A5"},
      {"11 05 01 2A 41", "24 0E 30 78 32 41 20 50 4F 57 45 52 3F 39 25 04 02 2B 20 04 82 A6"},
  };
  for (const auto &step : kSteps) {
    SCOPED_TRACE(step[0]);
    peer.clear();
    peer.send(unhex(step[0]));
    ASSERT_TRUE(wait_for_bytes(peer, step[1], 5s));
    link_test::settle();
    EXPECT_EQ(hex(peer.received()), step[1]);
  }
  front.stop();
  EXPECT_EQ(front.out(), std::string(kStartupLines) +
                             "GOT KEY: 0x0A CH_UP Pressed\n"
                             "GOT KEY: 0x2A POWER? Pressed\n"
                             "GOT KEY: 0x2A POWER? Pressed\n");
  EXPECT_EQ(fake.log(), "sh /DISK2/etc/standby.sh\nsh /DISK2/etc/wakeup.sh\n");
}

// ---- Key echo, stage by stage ----

void open_board(PtyPeer &peer, int stb) {
  ASSERT_GE(link_test::open_line(peer, stb), 0);
  init_keys();
  register_descriptor();
  maxSock = front_fd;
  test_stb = stb;
}

// ---- Self-test, in this process ----

// Each pass's pause, from the pauses and writes the self-test made rather
// than from when its frames arrived, which a busy machine moves: half a
// second blank, two seconds lit, each after its pass's frames.
TEST(SelfTestInProcess, PausesAfterEachPassAndWritesTheFramesInOrder) {
  PtyPeer peer;
  open_board(peer, 7);
  StdCapture capture;
  pauses::clear();
  self_test();
  // Each pass a display frame and an LED frame, then its pause; at the end
  // the last LED, the blank display and the banner.
  EXPECT_EQ(pauses::steps(100ms),
            "w5 w4 p500 w5 w4 p2000 w5 w4 p500 w5 w4 p2000 w5 w4 p500 w5 w4 p2000 w5 w4 p500 "
            "w4 w5 w14");
  ASSERT_TRUE(peer.wait_received(unhex(self_test_bytes()).size()));
  link_test::settle();
  EXPECT_EQ(" " + hex(peer.received()), self_test_bytes());
  EXPECT_EQ(capture.out(), "");
  EXPECT_EQ(capture.err(), "");
}

struct EchoCase {
  const char *name;
  const char *before;  // a key taken first, unechoed ("" for none)
  const char *frame;   // what the controller sends ("" for nothing)
  const char *out;
  const char *display;
  int result;
};

void PrintTo(const EchoCase &c, std::ostream *os) { *os << c.name; }

class KeyEcho : public ::testing::TestWithParam<EchoCase> {};

TEST_P(KeyEcho, NamesPrintsAndShowsTheKeyOnKind7) {
  const EchoCase &c = GetParam();
  PtyPeer peer;
  open_board(peer, 7);
  if (c.before[0] != '\0') {
    peer.send(unhex(c.before));
    get_key_event(nullptr);
    link_test::settle();
  }
  peer.clear();
  if (c.frame[0] != '\0') peer.send(unhex(c.frame));
  StdCapture capture;
  EXPECT_EQ(get_key_event(show_key), c.result);
  link_test::settle();
  EXPECT_EQ(capture.out(), c.out);
  EXPECT_EQ(capture.err(), "");
  EXPECT_EQ(hex(peer.received()), c.display);
}

const EchoCase kEchoCases[] = {
    {"RemotePowerKey", "", "11 05 01 2A 41", "GOT KEY: 0x2A POWER? Pressed\n",
     "24 0E 30 78 32 41 20 50 4F 57 45 52 3F 39", 241},
    {"FrontPressUsesTheFrontName", "", "11 05 02 0A 22", "GOT KEY: 0x0A FNT UP Pressed\n",
     "24 0E 30 78 30 41 20 46 4E 54 20 55 50 18", 26},
    {"RemoteRelease", "11 05 01 0A 21", "11 05 11 0A 31", "GOT KEY: 0x0A CH_UP Released\n",
     "24 0E 30 78 30 41 20 43 48 5F 55 50 20 1A", 254},
    {"EmptyFrontName", "", "11 05 02 01 19", "GOT KEY: 0x01  Pressed\n",
     "24 0E 30 78 30 31 20 20 20 20 20 20 20 1B", 1},
    {"NoneRow", "", "11 05 01 0F 26", "GOT KEY: 0x0F NONE Pressed\n",
     "24 0E 30 78 30 46 20 4E 4F 4E 45 20 20 E0", 254},
    {"PressBeyondTheTable", "", "11 05 01 40 57", "", "", 64},
    {"ReleaseBeyondTheTable", "11 05 01 40 57", "11 05 11 40 67", "", "", 254},
    {"SleepReportIsAPowerKey", "", "12 04 A4 BA", "Sleep Mode\nGOT KEY: 0x38 POWER OFF Pressed\n",
     "24 0E 30 78 33 38 20 50 4F 57 45 52 20 12 "
     "24 11 30 78 33 38 20 50 4F 57 45 52 20 4F 46 46 F0",
     241},
    {"NoKeyAfterARelease", "11 05 12 0A 32", "", "", "", 254},
};

INSTANTIATE_TEST_SUITE_P(Kind7, KeyEcho, ::testing::ValuesIn(kEchoCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct CallbackCall {
  int code = -1;
  int pressed = -1;
  std::string name;
  int calls = 0;
};
CallbackCall last_call;

int record_call(int code, int pressed, const char *name) {
  last_call = {code, pressed, name, last_call.calls + 1};
  return 0;
}

TEST(KeyEventCallback, GetsTheDeliveredCodeAndTheNameOfItsSide) {
  PtyPeer peer;
  open_board(peer, 7);
  peer.send(unhex("11 05 01 0D 24"));
  EXPECT_EQ(get_key_event(record_call), 28);
  EXPECT_EQ(last_call.calls, 1);
  EXPECT_EQ(last_call.code, 0x0D);
  EXPECT_EQ(last_call.pressed, 1);
  EXPECT_EQ(last_call.name, "VOL_UP");

  peer.send(unhex("11 05 12 0D 35"));
  EXPECT_EQ(get_key_event(record_call), 254);
  EXPECT_EQ(last_call.calls, 2);
  EXPECT_EQ(last_call.pressed, 0);
  EXPECT_EQ(last_call.name, "FNT RIGHT");

  peer.send(unhex("11 05 11 0D 34"));
  EXPECT_EQ(get_key_event(nullptr), 254);
  peer.send(unhex("11 05 01 0D 24"));
  EXPECT_EQ(get_key_event(nullptr), 28);
  EXPECT_EQ(last_call.calls, 2);
}

// Kinds without event kinds: the code passes through unnamed, and the power
// transitions the library posts reach the loop as their own codes.
TEST(KeyEventPassThrough, Kind2HandsOnTheLibrarysCode) {
  PtyPeer peer;
  open_board(peer, 2);
  post_sleep_transition(42);
  StdCapture capture;
  EXPECT_EQ(get_key_event(show_key), 42);  // a queued event comes without a read
  post_remote_release();
  peer.send({0x11});
  EXPECT_EQ(get_key_event(show_key), 254);
  link_test::settle();
  EXPECT_EQ(capture.out(), "");
  EXPECT_EQ(hex(peer.received()), "");
}

TEST(KeyLoop, PowerKeySleepsWakesAndSleepsAgain) {
  FakeCommands fake;
  PtyPeer peer;
  open_board(peer, 7);
  bool sleeping = false;
  const char *const kToggles[] = {"25 04 01 2A 20 04 81 A5", "25 04 02 2B 20 04 82 A6",
                                  "25 04 01 2A 20 04 81 A5"};
  StdCapture capture;
  for (const char *toggle : kToggles) {
    SCOPED_TRACE(toggle);
    const bool was_sleeping = sleeping;
    peer.clear();
    peer.send(unhex("11 05 01 2A 41"));
    EXPECT_EQ(key_loop_step(sleeping), 241);
    EXPECT_NE(sleeping, was_sleeping);
    link_test::settle();
    EXPECT_EQ(hex(peer.received()),
              std::string("24 0E 30 78 32 41 20 50 4F 57 45 52 3F 39 ") + toggle);
  }
  EXPECT_EQ(fake.log(),
            "sh /DISK2/etc/standby.sh\nsh /DISK2/etc/wakeup.sh\nsh /DISK2/etc/standby.sh\n");
}

// The infrared driver is polled without a wait: an idle loop must not spin.
TEST(KeyLoop, IdleInfraredTurnPauses) {
  IrFifo fifo;
  init_front(1, 5, -1);
  test_stb = 5;
  bool sleeping = false;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(key_loop_step(sleeping), 254);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
  EXPECT_FALSE(sleeping);
}

}  // namespace
