// Power, sleep and standby on the wire: one code per request and kind, the
// sleep state of kinds 1 to 6, the scripts of kind 7 and who runs them, and
// the status wait.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "capture.h"
#include "keys/keys.h"
#include "link/link.h"
#include "link_helpers.h"
#include "power/power.h"
#include "pty_peer.h"

namespace {

// The board as init_front leaves it, without the start-up frames.
void open_board(PtyPeer &peer, int stb) {
  ASSERT_GE(link_test::open_line(peer, stb), 0);
  init_keys();
  register_descriptor();
  maxSock = front_fd;
}

// What the library wrote while `op` ran. The bytes expected are waited for,
// however busy the machine; the settle then catches any beyond them.
Bytes sent_by(PtyPeer &peer, const std::function<void()> &op, const std::string &expected = "") {
  peer.clear();
  op();
  peer.wait_received(unhex(expected).size());
  link_test::settle();
  return peer.received();
}

// A fake `sh` that logs its command line and then writes one byte 'S' to the
// controller's line, so the peer sees where the script ran between the frames.
class ScriptProbe {
 public:
  ScriptProbe() {
    char dir[] = "/tmp/front_probe_XXXXXX";
    if (mkdtemp(dir) == nullptr) throw std::runtime_error("mkdtemp");
    dir_ = dir;
    const std::string path = dir_ + "/sh";
    std::ofstream script(path);
    script << "#!/bin/sh\necho \"sh $*\" >> '" << dir_ << "/log'\n"
           << "printf S > \"$FRONT_SERIAL_DEVICE\"\n";
    script.close();
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    const char *old = getenv("PATH");
    old_path_ = old != nullptr ? old : "";
    setenv("PATH", (dir_ + ":" + old_path_).c_str(), 1);
  }
  ~ScriptProbe() {
    setenv("PATH", old_path_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }
  std::string log() const { return read_file(dir_ + "/log"); }

 private:
  std::string dir_;
  std::string old_path_;
};

// ---- One request per case: the frame on the wire and the report ----

struct RequestCase {
  const char *name;
  int stb;
  bool line_down;  // the controller hung up before the request
  std::function<void()> request;
  const char *frame;
  const char *err;
  const char *scripts;  // what the fake sh logged
};

void PrintTo(const RequestCase &c, std::ostream *os) { *os << c.name; }

class PowerRequest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(PowerRequest, SendsItsFrameAndReports) {
  const RequestCase &c = GetParam();
  FakeCommands fake;
  PtyPeer peer;
  open_board(peer, c.stb);
  if (c.line_down) {
    peer.hang_up();
    link_test::settle();  // the peer's reader lets go of the line
  }
  StdCapture capture;
  const Bytes sent = sent_by(peer, c.request, c.frame);
  EXPECT_EQ(capture.err(), c.err);
  if (!c.line_down) {
    EXPECT_EQ(hex(sent), c.frame);
  }
  EXPECT_EQ(fake.log(), c.scripts);
  EXPECT_EQ(is_sleeping, 0);
}

const RequestCase kRequests[] = {
    // Kind 7: command 0x20 with the code; set_power_off alone uses 0x10.
    {"Kind7PowerOff0", 7, false, [] { power_off(0); }, "20 04 83 A7", "", ""},
    {"Kind7PowerOff1", 7, false, [] { power_off(1); }, "20 04 84 A8", "", ""},
    {"Kind7StatusNoWait", 7, false, [] { EXPECT_EQ(get_power_status(0), 0); }, "20 04 85 A9", "",
     ""},
    {"Kind7UpdateOff", 7, false, [] { set_updating_mode(0); }, "20 04 86 AA", "", ""},
    {"Kind7UpdateOn", 7, false, [] { set_updating_mode(1); }, "20 04 87 AB", "", ""},
    {"Kind7PowerSave", 7, false, [] { go_power_save_mode(); }, "20 04 88 AC", "", ""},
    {"Kind7PowerCut", 7, false, [] { set_power_off(); }, "10 04 40 54", "", ""},
    // Kind 8: the same codes in group 1; set_power_off in group 0.
    {"Kind8Sleep", 8, false, [] { set_sleep_mode(1); }, "AA 20 11 81 B0", "", ""},
    {"Kind8Wake", 8, false, [] { set_sleep_mode(0); }, "AA 20 11 82 B3", "", ""},
    {"Kind8PowerOff0", 8, false, [] { power_off(0); }, "AA 20 11 83 B2", "", ""},
    {"Kind8PowerOff1", 8, false, [] { power_off(1); }, "AA 20 11 84 B5", "", ""},
    {"Kind8StatusNeverWaits", 8, false, [] { EXPECT_EQ(get_power_status(1), 1); }, "AA 20 11 85 B4",
     "", ""},
    {"Kind8UpdateOff", 8, false, [] { set_updating_mode(0); }, "AA 20 11 86 B7", "", ""},
    {"Kind8UpdateOn", 8, false, [] { set_updating_mode(1); }, "AA 20 11 87 B6", "", ""},
    {"Kind8NoPowerSave", 8, false, [] { go_power_save_mode(); }, "", "", ""},
    {"Kind8PowerCut", 8, false, [] { set_power_off(); }, "AA 20 01 40 61", "", ""},
    // Kinds 3 and 5 serve none of these but set_power_off, which the plain
    // writer sends on kind 3 and refuses on kind 5.
    {"Kind3PowerOff", 3, false, [] { power_off(1); }, "", "", ""},
    {"Kind3Update", 3, false, [] { set_updating_mode(1); }, "", "", ""},
    {"Kind3PowerSave", 3, false, [] { go_power_save_mode(); }, "", "", ""},
    {"Kind3Status", 3, false, [] { EXPECT_EQ(get_power_status(1), 0); }, "", "", ""},
    {"Kind3PowerCut", 3, false, [] { set_power_off(); }, "10 04 40 54", "", ""},
    {"Kind5PowerOff", 5, false, [] { power_off(0); }, "", "", ""},
    {"Kind5Update", 5, false, [] { set_updating_mode(0); }, "", "", ""},
    {"Kind5PowerSave", 5, false, [] { go_power_save_mode(); }, "", "", ""},
    {"Kind5Status", 5, false, [] { EXPECT_EQ(get_power_status(1), 0); }, "", "", ""},
    {"Kind5PowerCut", 5, false, [] { set_power_off(); }, "",
     "F_frontdev_write:690 This stb is not support\n", ""},
    // Only 0 and 1 have a code: anything else is reported and sends nothing.
    {"Kind7SleepBadArgument", 7, false, [] { set_sleep_mode(2); }, "",
     "F_set_sleep_mode:1586 Invalid argument 2\n", ""},
    {"Kind7UpdateBadArgument", 7, false, [] { set_updating_mode(256); }, "",
     "F_set_updating_mode:1830 Invalid argument 256\n", ""},
    {"Kind8PowerOffBadArgument", 8, false, [] { power_off(-1); }, "",
     "F_power_off:3158 Invalid argument -1\n", ""},
    {"Kind8SleepBadArgument", 8, false, [] { set_sleep_mode(3); }, "",
     "F_set_sleep_mode:1586 Invalid argument 3\n", ""},
    {"Kind3SleepBadArgument", 3, false, [] { set_sleep_mode(2); }, "", "", ""},
    // A dead line: each request reports with its own number.
    {"Kind7SleepFails", 7, true, [] { set_sleep_mode(1); }, "",
     "F_front_led_control:3410 Can not write front device\n"
     "F_set_sleep_mode:1586 Can not write front device\n",
     "sh /DISK2/etc/standby.sh\n"},
    {"Kind7PowerOffFails", 7, true, [] { power_off(1); }, "",
     "F_power_off:3158 Can not write front device\n", ""},
    {"Kind7StatusFailsAndStillWaits", 7, true, [] { EXPECT_EQ(get_power_status(1), 0); }, "",
     "F_get_power_status:3118 Can not write front device\nFail to Receive ACK 00\n", ""},
    {"Kind7UpdateFails", 7, true, [] { set_updating_mode(0); }, "",
     "F_set_updating_mode:1830 Can not write front device\n", ""},
    {"Kind7PowerSaveFails", 7, true, [] { go_power_save_mode(); }, "",
     "F_go_power_save_mode:1554 Can not write front device\n", ""},
    {"Kind7PowerCutFailsSilently", 7, true, [] { set_power_off(); }, "", "", ""},
    {"Kind8SleepFails", 8, true, [] { set_sleep_mode(0); }, "",
     "F_set_sleep_mode:1605 fail to send fip message\n", ""},
    {"Kind8PowerOffFails", 8, true, [] { power_off(0); }, "",
     "F_power_off:3178 fail to send fip message\n", ""},
    {"Kind8StatusFails", 8, true, [] { EXPECT_EQ(get_power_status(0), 1); }, "",
     "F_get_power_status:3136 fail to send fip message\n", ""},
    {"Kind8UpdateFails", 8, true, [] { set_updating_mode(1); }, "",
     "F_set_updating_mode:1847 fail to send fip message\n", ""},
    {"Kind8PowerCutFails", 8, true, [] { set_power_off(); }, "",
     "F_set_power_off:1653 fail to send fip message\n", ""},
};

INSTANTIATE_TEST_SUITE_P(Requests, PowerRequest, ::testing::ValuesIn(kRequests),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Sleep state of kinds 1 to 6 ----

struct SleepStep {
  int argument;
  const char *err;
  const char *frame;
  int32_t asleep_after;
  int posted;  // key posted by the step, -1: none
};

constexpr uint8_t kUntouchedKey = 0x77;
constexpr uint8_t kUntouchedEvent = kEventFrontRelease;

void run_sleep_steps(int stb, std::initializer_list<SleepStep> steps) {
  PtyPeer peer;
  open_board(peer, stb);
  int index = 0;
  for (const SleepStep &step : steps) {
    SCOPED_TRACE("step " + std::to_string(index++));
    pending_key = kUntouchedKey;
    clear_key_events();
    key_event = kUntouchedEvent;
    StdCapture capture;
    const Bytes sent = sent_by(
        peer, [&] { set_sleep_mode(step.argument); }, step.frame);
    EXPECT_EQ(capture.err(), step.err);
    EXPECT_EQ(hex(sent), step.frame);
    EXPECT_EQ(is_sleeping, step.asleep_after);
    EXPECT_EQ(key_event, kUntouchedEvent);
    if (step.posted < 0) {
      EXPECT_EQ(key_ready, 0);
      EXPECT_EQ(pending_key, kUntouchedKey);
    } else {
      EXPECT_EQ(key_ready, 1);
      EXPECT_EQ(pending_key, step.posted);
    }
  }
}

TEST(SleepState, Kind3TogglesOnceEachWayAndPostsTheTransitionKeys) {
  run_sleep_steps(3,
                  {
                      {0, "", "", 0, -1},  // already awake
                      {1, "F_set_sleep_mode:1629 Go sleeping...zzzZZZ\n", "10 04 85 99", 1, 48},
                      {1, "", "", 1, -1},  // already asleep
                      {2, "", "", 1, -1},
                      {0, "F_set_sleep_mode:1618 Go out sleeping...zzzZZZ\n", "10 04 86 9A", 0, 49},
                      {0, "", "", 0, -1},
                  });
}

TEST(SleepState, Kind1ChangesStateAndPostsKeyThoughTheWriterRefusesTheFrame) {
  run_sleep_steps(1, {
                         {1,
                          "F_set_sleep_mode:1629 Go sleeping...zzzZZZ\n"
                          "F_frontdev_write:690 This stb is not support\n",
                          "", 1, 48},
                         {0,
                          "F_set_sleep_mode:1618 Go out sleeping...zzzZZZ\n"
                          "F_frontdev_write:690 This stb is not support\n",
                          "", 0, 49},
                     });
}

// ---- Kind 7: scripts, LEDs and the power frame ----

TEST(Kind7Sleep, RunsTheScriptThenTheLedThenThePowerFrameOnEveryCall) {
  PtyPeer peer;
  open_board(peer, 7);
  ScriptProbe probe;
  clear_key_events();
  // 53 is the probe's 'S': the script has finished before the LED frame.
  const std::string expected =
      "53 25 04 01 2A 20 04 81 A5 "
      "53 25 04 01 2A 20 04 81 A5 "
      "53 25 04 02 2B 20 04 82 A6";
  const Bytes sent = sent_by(
      peer,
      [] {
    set_sleep_mode(1);
    set_sleep_mode(1);
    set_sleep_mode(0);
      },
      expected);
  EXPECT_EQ(hex(sent), expected);
  EXPECT_EQ(probe.log(),
            "sh /DISK2/etc/standby.sh\nsh /DISK2/etc/standby.sh\nsh /DISK2/etc/wakeup.sh\n");
  EXPECT_EQ(is_sleeping, 0);
  EXPECT_EQ(key_ready, 0);
}

// ---- Kind 7: the scripts handed to a runner of the caller's ----

// What the runner was handed, one command a line.
std::string runner_log;
void record_command(const char *command) { runner_log += std::string(command) + "\n"; }

class ScriptRunner : public ::testing::Test {
 protected:
  ScriptRunner() { runner_log.clear(); }
};

TEST_F(ScriptRunner, TakesTheScriptsInPlaceOfTheShellUntilNullGivesThemBack) {
  PtyPeer peer;
  open_board(peer, 7);
  ScriptProbe probe;
  frontpanel_run_scripts_with(record_command);
  // No 53: the shell never ran; the frames follow as without a runner.
  EXPECT_EQ(hex(sent_by(
                peer,
                [] {
    set_sleep_mode(1);
    set_sleep_mode(0);
                })),
            "25 04 01 2A 20 04 81 A5 25 04 02 2B 20 04 82 A6");
  EXPECT_EQ(runner_log, "sh /DISK2/etc/standby.sh\nsh /DISK2/etc/wakeup.sh\n");
  EXPECT_EQ(probe.log(), "");

  frontpanel_run_scripts_with(nullptr);
  EXPECT_EQ(hex(sent_by(peer, [] { set_sleep_mode(1); })), "53 25 04 01 2A 20 04 81 A5");
  EXPECT_EQ(probe.log(), "sh /DISK2/etc/standby.sh\n");
  EXPECT_EQ(runner_log, "sh /DISK2/etc/standby.sh\nsh /DISK2/etc/wakeup.sh\n");
}

// A service installs its runner once, before the panel is up, and opens the
// line again after every hang-up.
TEST_F(ScriptRunner, SetBeforeInitFrontOutlivesItAndTheLinesClose) {
  FakeCommands fake;
  PtyPeer peer;
  frontpanel_run_scripts_with(record_command);
  {
    StdCapture quiet;
    set_sleep_mode(1);  // no board yet: there is no script to run
    init_front(1, 7, 1);
    set_sleep_mode(1);
    frontdev_close();
    init_front(1, 7, 1);
    set_sleep_mode(0);
  }
  EXPECT_EQ(runner_log, "sh /DISK2/etc/standby.sh\nsh /DISK2/etc/wakeup.sh\n");
  EXPECT_EQ(fake.log(), "");
}

TEST_F(ScriptRunner, NullBeforeInitFrontLeavesTheLibrarysOwn) {
  FakeCommands fake;
  PtyPeer peer;
  frontpanel_run_scripts_with(nullptr);
  {
    StdCapture quiet;
    init_front(1, 7, 1);
    set_sleep_mode(0);
  }
  EXPECT_EQ(fake.log(), "sh /DISK2/etc/wakeup.sh\n");
}

// Only kind 7 has scripts: the other kinds never call the runner.
TEST_F(ScriptRunner, IsNotCalledWhereNoScriptRuns) {
  frontpanel_run_scripts_with(record_command);
  for (int stb : {1, 3, 5, 8}) {
    SCOPED_TRACE(stb);
    PtyPeer peer;
    open_board(peer, stb);
    StdCapture quiet;
    set_sleep_mode(1);
    set_sleep_mode(0);
    frontdev_close();
  }
  EXPECT_EQ(runner_log, "");
}

// ---- get_power_status waiting for the controller ----

struct StatusCase {
  const char *name;
  const char *reply;  // "" for none
  int result;
  const char *out;
  const char *err;
};

void PrintTo(const StatusCase &c, std::ostream *os) { *os << c.name; }

class PowerStatusWait : public ::testing::TestWithParam<StatusCase> {};

TEST_P(PowerStatusWait, ReturnsByteTwoOfTheReply) {
  const StatusCase &c = GetParam();
  PtyPeer peer;
  open_board(peer, 7);
  // In the line before the 40 ms wait starts, which an answer could miss.
  if (c.reply[0] != '\0') peer.send(unhex(c.reply));
  StdCapture capture;
  EXPECT_EQ(get_power_status(1), c.result);
  EXPECT_EQ(capture.out(), c.out);
  EXPECT_EQ(capture.err(), c.err);
  EXPECT_EQ(hex(peer.received()), "20 04 85 A9");
}

const StatusCase kStatusCases[] = {
    {"PowerStatusAck", "10 04 A3 B7", 0xA3, "P_STATUS = 0xa3\n", ""},
    {"SuccessAck", "10 04 FA 0E", 0xFA, "", ""},
    {"SleepModeReport", "12 04 A4 BA", 0xA4, "", ""},
    {"NoReply", "", 0, "", "Fail to Receive ACK 00\n"},
};

INSTANTIATE_TEST_SUITE_P(Replies, PowerStatusWait, ::testing::ValuesIn(kStatusCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
