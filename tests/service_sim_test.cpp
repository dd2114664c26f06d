// front_paneld against front_sim: the display shared by priority, keys fanned
// out, and every request's frames on the wire, on kinds 7, 2, 8 and 5.
#include <gtest/gtest.h>

#include "service_helpers.h"

namespace {

using namespace service_test;

// One simulated panel: the board name for the simulator, the kind for the service, and what the
// tests may expect of it.
struct Board {
  const char *sim_board;
  const char *kind;
  bool display;   // kind 5 is the infrared receiver alone
  bool releases;  // kinds 7 and 8 report releases
};

// Every ServiceOnBoard test runs once for each row, so a new row needs correct flags: display
// decides how the script is paced and releases how many key lines are awaited.
constexpr Board kBoards[] = {
    {"ZB50", "7", true, true},
    {"ZB70", "2", true, false},
    {"8", "8", true, true},
    {"ZB52S_S", "5", false, false},
};

// Shown in test listings in place of the struct's bytes.
void PrintTo(const Board &b, std::ostream *os) { *os << b.sim_board; }

// Gives test names such as Kind7. The kinds in the table must differ, since the names in a suite
// have to be unique.
std::string board_name(const testing::TestParamInfo<Board> &info) {
  return std::string("Kind") + info.param.kind;
}

// The seven-segment display of kind 8 shows digits: the texts are digits.
constexpr char kLow[] = "1111", kHigh[] = "2222", kLowAgain[] = "3333", kGo[] = "5555",
               kDone[] = "9999";

// Panel side: wait for the test's go text (or, with no display, a while),
// then play `keys`, then wait for the done text.
std::string script_for(const Board &b, const std::string &keys) {
  // Without a display there is no text to wait for, so the 3 seconds are all the time the clients
  // have to connect and subscribe before the keys are played.
  std::string go = b.display ? std::string("expect \"") + kGo + "\" 30s\n" : "wait 3s\n";
  std::string done = b.display ? std::string("expect \"") + kDone + "\" 30s\n" : "wait 3s\n";
  return go + keys + done + "quit\n";
}

// Carries the Board as its parameter and has no set-up of its own; each test starts its own
// simulator.
class ServiceOnBoard : public testing::TestWithParam<Board> {};

TEST_P(ServiceOnBoard, HigherPriorityShowsAndLowerComesBackWhenItLeaves) {
  const Board &b = GetParam();
  const std::string done = b.display ? std::string("expect \"") + kDone + "\" 30s\n" : "wait 3s\n";
  SimRun run(b.sim_board, b.kind, done + "quit\n");
  ASSERT_TRUE(run.ready()) << run.err();
  Client low(run.socket());
  auto high = std::make_unique<Client>(run.socket());
  EXPECT_EQ(low.ask(std::string("text \"") + kLow + "\" 1"), "ok");
  EXPECT_EQ(high->ask(std::string("text \"") + kHigh + "\" 5"), "ok");
  // Sent while the higher text is showing: it replaces the client's own 1111 but must stay unseen
  // until the other client leaves.
  EXPECT_EQ(low.ask(std::string("text \"") + kLowAgain + "\" 1"), "ok");
  std::string state = low.ask("state");
  EXPECT_NE(state.find(std::string("text=\"") + kHigh + "\""), std::string::npos) << state;
  high->hang_up();
  std::string back;
  // The service learns of the hang-up in its own time, so state is asked repeatedly until the
  // lower text is back.
  for (int i = 0; i < 100 && back.find(kLowAgain) == std::string::npos; ++i)
    back = low.ask("state");
  EXPECT_NE(back.find(std::string("text=\"") + kLowAgain + "\""), std::string::npos) << back;
  Client ender(run.socket());
  // Priority 255 outranks the low client's text, so the done text is sure to show and the script
  // can end.
  ender.ask(std::string("text \"") + kDone + "\" 255");
  ASSERT_EQ(run.finish(), 0) << run.err();
  if (!b.display) return;
  // On the wire: low, high, and the low one's newer text once high left;
  // the low one's update while high showed never reached the panel.
  auto log = parse_log(run.log());
  // Each search starts from the previous match, so finding all three proves the order 1111, 2222,
  // 3333 on the wire.
  int i = find_cmd(log, "", kLow);
  int j = find_cmd(log, "", kHigh, i);
  int k = find_cmd(log, "", kLowAgain, j);
  EXPECT_GE(i, 0);
  EXPECT_GT(j, i);
  EXPECT_GT(k, j);
  // A search from the start of the log must find the same frame k; an earlier hit would mean 3333
  // was sent too soon.
  EXPECT_EQ(find_cmd(log, "", kLowAgain), k) << "shown while a higher text held the display";
}

TEST_P(ServiceOnBoard, EveryKeyReachesEverySubscriberInOrder) {
  const Board &b = GetParam();
  SimRun run(b.sim_board, b.kind,
             script_for(b, "remote CH_UP\nremote OK\nremote 1\nremote VOL_UP\n"));
  ASSERT_TRUE(run.ready()) << run.err();
  Client one(run.socket()), two(run.socket()), bystander(run.socket());
  ASSERT_EQ(one.ask("keys on"), "ok");
  ASSERT_EQ(two.ask("keys on"), "ok");
  Client driver(run.socket());
  ASSERT_EQ(driver.ask(std::string("text \"") + kGo + "\""), "ok");
  // Builds the expected stream from the board's flags: 8 lines for the four keys where releases
  // are reported, 4 where they are not. The key played as "1" is reported as NUM_1.
  std::vector<std::string> want;
  for (const char *key : {"CH_UP 26", "OK 23", "NUM_1 1", "VOL_UP 28"}) {
    want.push_back(std::string("key ") + key + " press remote");
    if (b.releases) want.push_back(std::string("key ") + key + " release remote");
  }
  for (const std::string &line : want) {
    EXPECT_EQ(one.line(), line);
    EXPECT_EQ(two.line(), line);
  }
  // Any key line sent to this client would be waiting ahead of the version reply and be read in
  // its place.
  EXPECT_EQ(bystander.ask("version").rfind("ok front_paneld ", 0), 0u)
      << "a key reached a client that asked for none";
  ASSERT_EQ(driver.ask(std::string("text \"") + kDone + "\""), "ok");
  EXPECT_EQ(run.finish(), 0) << run.err();
  // Reading <closed> at once also shows that no extra key line followed the expected ones.
  EXPECT_EQ(one.line(100ms), "<closed>");
}

INSTANTIATE_TEST_SUITE_P(Boards, ServiceOnBoard, testing::ValuesIn(kBoards), board_name);

// A request and its frames in hex, separated by commas. In the kind 7 table the last byte is the
// sum of those before it: led 4 gives 25 + 04 + 04 = 2D.
struct Wire {
  const char *request;
  const char *frames;  // the commands it sends, in order; "" for none
};

// The frames the library sends for each request (checksums included).
constexpr Wire kKind7Wire[] = {
    {"led 4", "25 04 04 2D"},
    {"icon network on", "22 05 02 10 39"},
    {"icon network off", "22 05 02 00 29"},
    {"icon red on", "25 04 00 29"},
    {"icon mute on", "26 04 02 2C"},
    {"icon motion off", "22 05 06 00 2D"},
    {"icon timer on", "14 04 01 19"},
    {"icon green on", "14 04 03 1B"},
    {"brightness 3", "22 05 05 03 2F"},
    {"display off", "22 05 04 00 2B"},
    {"display on", "22 05 04 01 2C"},
    {"sleep", "25 04 01 2A,20 04 81 A5"},
    {"wake", "25 04 02 2B,20 04 82 A6"},
    {"power-off", "20 04 83 A7"},
};

// Here the last byte is the exclusive or of the bytes after AA: for led 4, 20 ^ 42 ^ 00 ^ 04 = 66.
constexpr Wire kKind8Wire[] = {
    {"led 4", "AA 20 42 00 04 66"},
    {"sleep", "AA 20 11 81 B0"},
    {"wake", "AA 20 11 82 B3"},
    {"power-off", "AA 20 11 83 B2"},
};

// The sleep entry of kind 7 yields two frames. An empty string yields none, so such a request
// would be checked for its reply alone.
std::vector<std::string> split(const std::string &s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string part; std::getline(in, part, ',');) out.push_back(part);
  return out;
}

// Sends every request of the table, ends the run, and only then looks for the frames in the
// simulator's log, in table order. The clock frame and the standby scripts are checked for kind 7
// alone.
void check_wire(const char *board, const char *kind, const Wire *wires, size_t count) {
  FakeCommands fake;
  SimRun run(board, kind, std::string("expect \"") + kDone + "\" 30s\nquit\n");
  ASSERT_TRUE(run.ready()) << run.err();
  Client c(run.socket());
  // Each reply is awaited before the next request goes out, which is what makes the table's order
  // the order to expect in the log.
  for (size_t w = 0; w < count; ++w) EXPECT_EQ(c.ask(wires[w].request), "ok") << wires[w].request;
  EXPECT_EQ(c.ask("clock sync"), "ok");
  if (std::string(kind) == "7") {
    // Replies do not wait for the standby scripts, which run one after the
    // other: on a slow box the wake script may still wait for its turn.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (fake.log().find("wakeup.sh") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(10ms);
  }
  // Comes after the wait for the scripts, because this text lets the simulator's script quit and
  // so ends the run.
  ASSERT_EQ(c.ask(std::string("text \"") + kDone + "\""), "ok");
  ASSERT_EQ(run.finish(), 0) << run.err();
  auto log = parse_log(run.log());
  // The index after the last frame found. Searching from here means that a frame sent too early
  // does not count for a later request.
  int at = 0;
  for (size_t w = 0; w < count; ++w) {
    for (const std::string &frame : split(wires[w].frames)) {
      int i = find_cmd(log, frame, "", at);
      EXPECT_GE(i, 0) << wires[w].request << ": " << frame;
      // A missing frame leaves the position alone, so it is reported once and the frames after it
      // can still be found.
      if (i >= 0) at = i + 1;
    }
  }
  if (std::string(kind) == "7") {
    EXPECT_GE(find_cmd(log, "", "clock", at), 0) << "clock sync";
    // Compared as a whole: each script ran once, standby before wakeup, and power-off ran none.
    EXPECT_EQ(fake.log(), "sh /DISK2/etc/standby.sh\nsh /DISK2/etc/wakeup.sh\n");
  }
}

TEST(ServiceWire, Kind7EveryRequestSendsTheLibrarysFrames) {
  check_wire("ZB50", "7", kKind7Wire, std::size(kKind7Wire));
}

TEST(ServiceWire, Kind8EveryRequestSendsTheLibrarysFrames) {
  check_wire("8", "8", kKind8Wire, std::size(kKind8Wire));
}

TEST(ServiceWire, StateTellsWhatThePanelWasLastSent) {
  SimRun run("ZB50", "7", std::string("expect \"") + kDone + "\" 30s\nquit\n");
  ASSERT_TRUE(run.ready()) << run.err();
  Client c(run.socket());
  for (const char *r : {"text \"SAY \\\"HI\\\"\" 3", "led 6", "icon red on", "icon network on",
                        "brightness 2", "display off"})
    ASSERT_EQ(c.ask(r), "ok") << r;
  // Quotes in the text come back escaped as they were sent. Icons have a fixed order of their own,
  // since red was switched on first but network is listed first, and the text is still reported
  // with the display off.
  EXPECT_EQ(
      c.ask("state"),
      "ok text=\"SAY \\\"HI\\\"\" led=6 icons=network,red brightness=2 display=off power=awake clients=1");
  EXPECT_EQ(c.ask("version"), "ok front_paneld 1.0.0 kind=7 model=1");
  // Priority 9 beats the 3 of the first text, so the done text is the one sent to the panel.
  c.ask(std::string("text \"") + kDone + "\" 9");
  EXPECT_EQ(run.finish(), 0) << run.err();
}

// The display is written when what it should show changes, not on every
// turn of the loop: requests that change nothing put no frame on the panel.
TEST(ServiceWire, RequestsThatChangeNothingPutNoFrameOnThePanel) {
  SimRun run("ZB50", "7", std::string("expect \"") + kDone + "\" 30s\nquit\n");
  ASSERT_TRUE(run.ready()) << run.err();
  Client c(run.socket());
  ASSERT_EQ(c.ask("text \"HELLO\""), "ok");
  for (int i = 0; i < 10; ++i) ASSERT_EQ(c.ask("state").rfind("ok text=\"HELLO\"", 0), 0u);
  // The same client sends the same text again: it is a valid request, but what should be shown
  // stays the same.
  ASSERT_EQ(c.ask("text \"HELLO\""), "ok");
  ASSERT_EQ(c.ask("keys on"), "ok");
  ASSERT_EQ(c.ask("version").rfind("ok front_paneld", 0), 0u);
  c.ask(std::string("text \"") + kDone + "\"");
  ASSERT_EQ(run.finish(), 0) << run.err();
  // Counts the frames carrying HELLO over the whole run; only the first request may have caused
  // one.
  int frames = 0;
  for (const Event &e : parse_log(run.log()))
    frames += e.kind == "cmd" && e.meaning.find("HELLO") != std::string::npos ? 1 : 0;
  EXPECT_EQ(frames, 1) << run.log();
}

// front_ctl: a kept text, its exit statuses, and the key stream.
TEST(ServiceCtl, TextStaysAfterFrontCtlLeavesAndStatusesTellTheOutcome) {
  SimRun run(
      "ZB50", "7",
      std::string("expect \"UPD 45%\" 30s\nremote CH_UP\nexpect \"") + kDone + "\" 30s\nquit\n");
  ASSERT_TRUE(run.ready()) << run.err();
  // The front_ctl calls below mostly name no socket, and the programs started from here inherit
  // this variable.
  setenv("FRONT_PANEL_SOCKET", run.socket().c_str(), 1);
  TempDir out;
  // Runs front_ctl to its end and returns its exit status. The output files are shared by all
  // calls, so each text is read before the next call.
  auto ctl = [&](std::vector<std::string> args, std::string *stdout_text = nullptr,
                 std::string *stderr_text = nullptr) {
    args.insert(args.begin(), FRONT_CTL_BINARY);
    pid_t pid = spawn(on_target(args), out.file("o"), out.file("e"));
    int s = wait_for(pid, 20s);
    if (stdout_text) *stdout_text = read_file(out.file("o"));
    if (stderr_text) *stderr_text = read_file(out.file("e"));
    return s;
  };
  std::string text, err;
  // Runs in the background for the whole test, with output files of its own so that the ctl calls
  // do not overwrite them.
  pid_t keys =
      spawn(on_target({FRONT_CTL_BINARY, "keys"}), out.file("keys.out"), out.file("keys.err"));
  Client watcher(run.socket());
  // The watcher is one client and front_ctl keys the second, so clients=2 means that it has
  // connected.
  for (int i = 0; i < 200 && watcher.ask("state").find("clients=2") == std::string::npos; ++i)
    std::this_thread::sleep_for(10ms);
  // Being connected is not yet being subscribed; the pause gives its keys request time to arrive
  // before the text below sets off the key press.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(ctl({"text", "UPD 45%"}), 0);
  EXPECT_NE(watcher.ask("state").find("text=\"UPD 45%\""), std::string::npos)
      << "the text left with front_ctl";
  EXPECT_EQ(ctl({"state"}, &text), 0);
  // front_ctl prints the reply without its leading ok. The LED reads -1 because no request has set
  // one.
  EXPECT_EQ(text.rfind("text=\"UPD 45%\" led=-1", 0), 0u) << text;
  // Status 1 is for a request the service refuses or a service that cannot be reached, 2 for a
  // wrong command line. A refusal is printed without its err.
  EXPECT_EQ(ctl({"bogus"}, &text, &err), 1);
  EXPECT_EQ(err, "front_ctl: unknown-request\n");
  EXPECT_EQ(ctl({"brightness", "300"}, &text, &err), 1);
  EXPECT_EQ(err, "front_ctl: bad-arguments\n");
  EXPECT_EQ(ctl({}, &text, &err), 2);
  EXPECT_EQ(ctl({"--socket"}, &text, &err), 2);
  EXPECT_EQ(ctl({"--socket", run.dir().file("nobody"), "state"}, &text, &err), 1);
  for (int i = 0; i < 500 && read_file(out.file("keys.out")).empty(); ++i)
    std::this_thread::sleep_for(10ms);
  // The first line is exactly 26 bytes with its newline, so whatever follows, such as the release,
  // is left out of the comparison.
  EXPECT_EQ(read_file(out.file("keys.out")).substr(0, 26), "key CH_UP 26 press remote\n");
  EXPECT_EQ(ctl({"clear"}), 0);
  EXPECT_NE(watcher.ask("state").find("text=\"\""), std::string::npos);
  watcher.ask(std::string("text \"") + kDone + "\"");
  EXPECT_EQ(run.finish(), 0) << run.err();
  EXPECT_EQ(wait_for(keys, 5s), 1) << "front_ctl keys ends, as a failure, when the service goes";
}

}  // namespace
