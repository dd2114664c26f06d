// front_test and the library against front_sim: whole runs on the boards
// front_test can choose, checked through the simulator's event log.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "capture.h"
#include "temp_dir.h"
#include "marker_dir.h"
#include "front_panel.h"

namespace {

namespace fs = std::filesystem;

// front_sim and front_test are built for the box. When the tests run under an
// emulator (FRONT_EMULATOR, empty otherwise), so do the programs they start:
// the build machine cannot run them itself.
std::vector<std::string> on_target(std::vector<std::string> argv) {
  std::istringstream words(FRONT_EMULATOR);
  std::vector<std::string> emulator;
  for (std::string word; words >> word;) emulator.push_back(word);
  // The emulator's words go in front, so "emu -x" and {front_sim, -b, 8} give {emu, -x, front_sim,
  // -b, 8}; an empty FRONT_EMULATOR adds nothing. The text is split at white space, so no single
  // word of it can hold a blank.
  argv.insert(argv.begin(), emulator.begin(), emulator.end());
  return argv;
}

// For the child of a fork only: it replaces the process or ends it with status 127. The strings in
// `full` must live until execvp, since `args` only points into them. _exit keeps a failed child
// from running the test program's exit handlers or flushing its copied output buffers.
[[noreturn]] void exec_target(const std::vector<std::string> &argv) {
  std::vector<std::string> full = on_target(argv);
  std::vector<char *> args;
  for (auto &a : full) args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

// One line of the event log. The bytes stay text, as the log prints them, so tests compare them as
// strings such as "25 04 02 2B".
struct Event {
  double seconds;
  std::string kind;
  std::string hex;
  std::string meaning;
};

// "SECONDS EVENT HEX | MEANING", one a line.
std::vector<Event> parse_log(const std::string &text) {
  std::vector<Event> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    Event e;
    words >> e.seconds >> e.kind;
    // A line without the separator is no event and is left out, so indexes count events, not lines
    // of the log.
    size_t bar = line.find(" | ");
    if (bar == std::string::npos) continue;
    // The bytes run from the first non-blank after the event's kind up to the bar. In "0.5 cmd 25
    // 04 02 2B | LED code 2" the kind ends before column 7, the bytes start at 8 and the separator
    // is at 19: hex is the 11 characters between, and the meaning starts at 22.
    size_t hex_start = line.find_first_not_of(' ', line.find(e.kind) + e.kind.size());
    e.hex = line.substr(hex_start, bar - hex_start);
    e.meaning = line.substr(bar + 3);
    out.push_back(e);
  }
  return out;
}

// Index of the first event at or after `from` of that kind whose bytes or
// meaning match; -1 if there is none.
int find(const std::vector<Event> &log, const std::string &kind, const std::string &hex,
         const std::string &meaning = "", int from = 0) {
  // A `from` of -1 becomes the largest size_t, so the loop does not run and the result is -1
  // again. Tests rely on this: they feed each result into the next search, and one check at the
  // end of the chain catches a miss anywhere in it. The search includes `from` itself, so finding
  // a second, equal event takes a start of index + 1.
  for (size_t i = static_cast<size_t>(from); i < log.size(); ++i) {
    if (log[i].kind != kind) continue;
    if (!hex.empty() && log[i].hex != hex) continue;
    if (!meaning.empty() && log[i].meaning.find(meaning) == std::string::npos) continue;
    return static_cast<int>(i);
  }
  return -1;
}

// An empty meaning is found in every string, so it counts all events of that kind.
int count(const std::vector<Event> &log, const std::string &kind, const std::string &meaning) {
  int n = 0;
  for (const auto &e : log)
    if (e.kind == kind && e.meaning.find(meaning) != std::string::npos) ++n;
  return n;
}

// How a program ended: its exit status, or 128 plus the signal's number if a signal ended it, so
// 137 after SIGKILL.
struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a program with its output in files; never waits longer than `limit`.
RunResult run(const std::vector<std::string> &argv, const TempDir &dir,
              std::chrono::seconds limit = std::chrono::seconds(60)) {
  std::string out_path = dir.file("run.out"), err_path = dir.file("run.err");
  pid_t pid = fork();
  if (pid == 0) {
    // Files rather than pipes: the parent reads nothing until the child has ended, and a full pipe
    // would block the child. O_TRUNC drops what an earlier run left there; that run's result
    // already holds its own copy of the text.
    int o = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, 1);
    dup2(e, 2);
    exec_target(argv);
  }
  RunResult r;
  auto until = std::chrono::steady_clock::now() + limit;
  int status = 0;
  // With WNOHANG, waitpid gives 0 as long as the child runs, so the loop can watch the time limit
  // between its 20 ms sleeps.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      // This marks the test as failed but still returns a result, with the output written so far,
      // for the caller's own messages.
      ADD_FAILURE() << argv[0] << " did not end in time";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  return r;
}

// The command line for front_sim with front_test as its command. Only the part after "--" gets the
// emulator here, because front_sim starts that part itself; front_sim's own emulator is added when
// run() reaches exec_target. Adding it here too would put it there twice.
std::vector<std::string> sim_under(const std::string &board, const std::string &script,
                                   const std::string &log, std::vector<std::string> extra,
                                   const std::string &front_model) {
  std::vector<std::string> argv{
      FRONT_SIM_BINARY, "-b", board, "--view", "lines", "-l", log, "-s", script, "--grace", "200"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.emplace_back("--");
  for (const auto &a : on_target({FRONT_TEST_BINARY, "-p", "IR_NEC", "-m", front_model}))
    argv.push_back(a);
  return argv;
}

TEST(SimIntegration, Zb50StartUpSelfTestKeysSleepAndWake) {
  FakeCommands fake;
  MarkerDir markers;
  TempDir dir;
  std::string script = dir.file("zb50.script",
                                "expect \"-VFD TEST-\" 15s\n"
                                "wait 200ms\n"
                                "remote CH_UP\n"
                                "wait 400ms\n"
                                "front OK\n"
                                "wait 400ms\n"
                                "remote POWER\n"
                                "wait 1s\n"
                                "remote POWER\n"
                                "wait 1s\n"
                                "mode sleep\n"
                                "wait 600ms\n");
  std::string log_path = dir.file("zb50.log"), capture = dir.file("zb50.cap");
  RunResult r = run(
      sim_under("ZB50", script, log_path, {"--devices", "5", "--capture", capture}, "ZB50"), dir);
  auto log = parse_log(read_file(log_path));
  ASSERT_EQ(r.status, 0) << r.err;

  // Start-up: every waited command answered, in order.
  int i = find(log, "cmd", "20 04 80 A4", "power: initialise");
  ASSERT_GE(i, 0);
  // In these frames the second byte is the length of the whole frame and the last one the sum of
  // the others, cut to a byte: 10 + 04 + FA is 10E, which leaves 0E. A changed payload needs a new
  // last byte, and a new length if it grows.
  i = find(log, "reply", "10 04 FA 0E", "", i);
  i = find(log, "cmd", "20 04 82 A6", "sleep mode off", i);
  i = find(log, "cmd", "28 03 2B", "device request", i);
  // The 5 given to --devices comes back as the third byte, 05, read as HDD and SCART. The same two
  // show up at the end of the test in front_test's output and in the marker files.
  i = find(log, "reply", "14 04 05 1D", "HDD SCART", i);
  i = find(log, "cmd", "22 05 07 00 2E", "clock mode 0", i);
  i = find(log, "cmd", "25 04 02 2B", "LED code 2", i);
  i = find(log, "reply", "10 04 FA 0E", "", i);
  // Each search started where the last one ended, so this one check covers the presence and the
  // order of every event since the previous check.
  ASSERT_GE(i, 0);
  // Self-test: lit three times with LED codes 4, 2, 6; then LED 7 and the banner.
  for (const char *led : {"LED code 4", "LED code 2", "LED code 6"}) {
    i = find(log, "cmd", "22 05 03 01 2B", "all segments on", i);
    i = find(log, "cmd", "", led, i);
    ASSERT_GE(i, 0) << led;
  }
  i = find(log, "cmd", "25 04 07 30", "LED code 7", i);
  i = find(log, "cmd", "24 0E 2D 56 46 44 20 54 45 53 54 2D 20 EC", "text \"-VFD TEST-\"", i);
  ASSERT_GE(i, 0);
  // Keys echoed on the display, press and release alike.
  i = find(log, "key", "11 05 01 0A 21", "remote press CH_UP", i);
  i = find(log, "cmd", "", "text \"0x0A CH_UP\"", i);
  // The third byte tells where a press came from, 01 for the remote and 02 for the front, and the
  // fourth is the key. The echo shows the same difference: a front key's name has FNT before it.
  i = find(log, "key", "11 05 02 10 28", "front press OK", i);
  i = find(log, "cmd", "", "text \"0x10 FNT OK\"", i);
  ASSERT_GE(i, 0);
  // The power key: sleep, then wake.
  i = find(log, "key", "11 05 01 2A 41", "remote press POWER", i);
  i = find(log, "cmd", "25 04 01 2A", "LED code 1", i);
  i = find(log, "cmd", "20 04 81 A5", "power asleep", i);
  // The bytes equal those of the first press. Starting at the sleep command, which came after that
  // press, makes this the second one.
  i = find(log, "key", "11 05 01 2A 41", "remote press POWER", i);
  i = find(log, "cmd", "25 04 02 2B", "LED code 2", i);
  i = find(log, "cmd", "20 04 82 A6", "power awake", i);
  ASSERT_GE(i, 0);
  // The controller's sleep report is a power key to front_test.
  i = find(log, "report", "12 04 A4 BA", "mode report: sleep", i);
  // The echo shows 0x38 here, not the 0x2A of the remote's power key, which tells the two causes
  // of sleep apart.
  i = find(log, "cmd", "", "text \"0x38 POWER\"", i);
  i = find(log, "cmd", "20 04 81 A5", "power asleep", i);
  ASSERT_GE(i, 0);
  EXPECT_EQ(count(log, "bad", ""), 0);
  EXPECT_EQ(count(log, "junk", ""), 0);

  EXPECT_NE(r.out.find("[ZB50] INITIALIZED END\n"), std::string::npos);
  EXPECT_NE(r.out.find("HDD Detected\nSCART Detected\n"), std::string::npos);
  EXPECT_NE(r.out.find("GOT KEY: 0x0A CH_UP Pressed\nGOT KEY: 0x0A CH_UP Released\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("Sleep Mode\nGOT KEY: 0x38 POWER OFF Pressed\n"), std::string::npos);
  // One script for each change of state, in order: the first press sleeps, the second wakes, and
  // the sleep report puts the box to sleep again.
  EXPECT_EQ(fake.log(),
            "sh /DISK2/etc/standby.sh\nsh /DISK2/etc/wakeup.sh\nsh /DISK2/etc/standby.sh\n");
  EXPECT_EQ(markers.files(), "HAVE_HDD\nHAVE_SCART\n");

  // The capture of the whole run decodes without a bad byte.
  RunResult d = run({FRONT_SIM_BINARY, "--decode", capture, "-b", "ZB50"}, dir);
  EXPECT_EQ(d.status, 0) << d.out;
  EXPECT_NE(d.out.find(" 0 bad\n"), std::string::npos) << d.out;
  EXPECT_NE(
      d.out.find("ok            24 0E 2D 56 46 44 20 54 45 53 54 2D 20 EC  | text \"-VFD TEST-\""),
      std::string::npos);
  EXPECT_EQ(d.out.find("junk"), std::string::npos);
}

TEST(SimIntegration, Zb70StartUpSelfTestAndPowerKey) {
  TempDir dir;
  std::string script = dir.file("zb70.script",
                                "expect \"-VFD TEST-\" 15s\n"
                                "remote POWER\n"
                                "wait 600ms\n"
                                "remote POWER\n"
                                "wait 600ms\n");
  std::string log_path = dir.file("zb70.log");
  RunResult r = run(sim_under("ZB70", script, log_path, {}, "ZB70"), dir);
  auto log = parse_log(read_file(log_path));
  ASSERT_EQ(r.status, 0) << r.err;

  EXPECT_GE(find(log, "line", "", "19200 8N2"), 0);
  // Kind 2's text bytes are the ASCII codes less 0x10: "0" is 30 and goes out as 20, "-" is 2D and
  // goes out as 1D. The last byte is the exclusive or of all bytes after AA: for the network icon
  // frame below, 20 ^ 62 ^ 02 ^ 00 is 40.
  int i = find(log, "cmd", "AA 20 7B 20 21 22 23 24 25 26 27 28 29 20 7A", "text \"01234567890\"");
  i = find(log, "cmd", "AA 20 62 02 00 40", "network icon off", i);
  i = find(log, "cmd", "AA 20 62 01 00 43", "action icon 0", i);
  i = find(log, "cmd", "", "text \"\"", i);
  // The same two icon frames are expected a second time. The search starts at the empty text,
  // which lies after the first pair, so that pair cannot match again.
  i = find(log, "cmd", "AA 20 62 02 00 40", "network icon off", i);
  i = find(log, "cmd", "AA 20 62 01 00 43", "action icon 0", i);
  // Kind 2 has no self-test frames: eight seconds later the banner, centred.
  int banner =
      find(log, "cmd", "AA 20 7B 1D 46 36 34 10 44 35 43 44 1D 10 69", "text \"-VFD TEST-\"", i);
  ASSERT_GE(banner, 0);
  // With no bytes and no meaning given, any command matches. That the next one is the banner shows
  // that nothing was sent in between.
  EXPECT_EQ(find(log, "cmd", "", "", i + 1), banner);
  // The limit is a little under eight seconds to leave room for rounding and for delays in logging
  // the earlier frame.
  EXPECT_GE(log[static_cast<size_t>(banner)].seconds - log[static_cast<size_t>(i)].seconds, 7.9);
  // The power key reaches the key loop, which toggles sleep; kind 2 keeps
  // the state itself and its writer refuses the plain sleep frame.
  int key = find(log, "key", "AA DF E1 01 3F", "key frame: 0x01 POWER", banner);
  key = find(log, "key", "AA DF E1 01 3F", "key frame: 0x01 POWER", key + 1);
  ASSERT_GE(key, 0);
  EXPECT_EQ(r.err.find("Wrong Header"), std::string::npos) << r.err;
  const std::string refused = "F_frontdev_write:690 This stb is not support\n";
  // The comparison runs from the first sleep message to the end of the error output, so any
  // further line there fails the test. If the message is missing, substr throws std::out_of_range,
  // which fails it too.
  EXPECT_EQ(r.err.substr(r.err.find("F_set_sleep_mode")),
            "F_set_sleep_mode:1629 Go sleeping...zzzZZZ\n" + refused +
                "F_set_sleep_mode:1618 Go out sleeping...zzzZZZ\n" + refused);
}

// Press and release in one write: the key loop echoes both, in order.
TEST(SimIntegration, Zb50PressAndReleaseInOneWriteAreBothEchoed) {
  FakeCommands fake;
  TempDir dir;
  std::string script = dir.file("zb50.script",
                                "expect \"-VFD TEST-\" 15s\n"
                                "raw 11 05 01 0A 21 11 05 11 0A 31\n"
                                "wait 600ms\n");
  std::string log_path = dir.file("zb50.log");
  RunResult r = run(sim_under("ZB50", script, log_path, {}, "ZB50"), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const size_t press = r.out.find("GOT KEY: 0x0A CH_UP Pressed\n");
  const size_t release = r.out.find("GOT KEY: 0x0A CH_UP Released\n");
  ASSERT_NE(press, std::string::npos) << r.out;
  ASSERT_NE(release, std::string::npos) << r.out;
  EXPECT_LT(press, release);
  auto log = parse_log(read_file(log_path));
  // Press and release echo the same text, so the second search must start one event later. If
  // there was no echo at all, i is -1, the second search starts at 0 and finds nothing either.
  int i = find(log, "cmd", "", "text \"0x0A CH_UP\"");
  EXPECT_GE(find(log, "cmd", "", "text \"0x0A CH_UP\"", i + 1), 0);
}


TEST(SimIntegration, Zb52InfraredPowerKeySleepsAndWakes) {
  TempDir dir;
  std::string script = dir.file("zb52.script",
                                "wait 8.5s\n"
                                "remote POWER\n"
                                "wait 600ms\n"
                                "remote POWER\n"
                                "wait 600ms\n");
  std::string log_path = dir.file("zb52.log");
  RunResult r = run(sim_under("ZB52S_S", script, log_path, {}, "ZB52S_S"), dir);
  auto log = parse_log(read_file(log_path));
  ASSERT_EQ(r.status, 0) << r.err;

  EXPECT_GE(find(log, "start", "", "infrared FIFO"), 0);
  // A release carries FF where a press carries the key's code, so it does not say which key it
  // belongs to. Only the alternating order of the searches ties each release to its press.
  int i = find(log, "key", "CE 5F 01 00", "infrared press POWER (raw 0x01)");
  i = find(log, "key", "CE 5F FF 00", "infrared: released", i);
  i = find(log, "key", "CE 5F 01 00", "infrared press POWER (raw 0x01)", i);
  i = find(log, "key", "CE 5F FF 00", "infrared: released", i);
  EXPECT_GE(i, 0);
  // No command reaches the simulator on this kind. The script therefore has no display text to
  // expect and starts with a fixed wait instead.
  EXPECT_EQ(count(log, "cmd", ""), 0);
  size_t sleep = r.err.find("F_set_sleep_mode:1629 Go sleeping...zzzZZZ\n");
  size_t wake = r.err.find("F_set_sleep_mode:1618 Go out sleeping...zzzZZZ\n");
  ASSERT_NE(sleep, std::string::npos) << r.err;
  ASSERT_NE(wake, std::string::npos) << r.err;
  EXPECT_LT(sleep, wake);
}

// Here the library runs in the test's own process, against a front_sim that runs no command and
// only serves its pty. The pty's path is the first line front_sim prints, and it comes back
// through a pipe.
TEST(SimIntegration, Kind8EepromWriteReadsBack) {
  TempDir dir;
  std::string log_path = dir.file("kind8.log");
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    exec_target({FRONT_SIM_BINARY, "-b", "8", "--view", "lines", "-l", log_path});
  }
  // The parent must give up its copy of the write end, or the read below would never see the end
  // of input if front_sim died before printing a path.
  close(out[1]);
  std::string path;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') path += c;
  // An empty path means that front_sim ended before it printed one; the test stops here rather
  // than open a device that is not there.
  ASSERT_FALSE(path.empty());
  // This has to come before init_front, so that the library talks to the simulator's pty.
  setenv("FRONT_SERIAL_DEVICE", path.c_str(), 1);

  StdCapture console;
  init_front(1, 8, -1);
  char mac[] = "0a1B2c3D4e5F";
  int written = set_eepromWR_TTYS1(mac);
  // Zeroed, so a read that stores nothing cannot pass for the expected bytes.
  unsigned char buf[6] = {};
  int read_back = set_eepromRD_TTYS1(buf);
  frontdev_close();
  console.stop();
  // Twelve digits went in and eleven are printed: the first byte, 0A, appears as "a" without its
  // leading zero.
  EXPECT_NE(console.out().find("(3)MAC write (HEX conversion):  a1b2c3d4e5f\n"), std::string::npos);
  // SIGTERM lets front_sim end in its own way, and the log is read only after waitpid, when
  // nothing more can be written to it.
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  close(out[0]);

  EXPECT_EQ(written, 8);
  EXPECT_EQ(read_back, 1);
  EXPECT_EQ(std::vector<unsigned char>(buf, buf + 6),
            (std::vector<unsigned char>{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}));
  auto log = parse_log(read_file(log_path));
  char key[8];
  // The key is taken from the library's constant, so the expected log line follows if that
  // changes.
  std::snprintf(key, sizeof key, "0x%02X", FRONT_EEPROM_WRITE_KEY);
  int i = find(log, "cmd", "",
               std::string("EEPROM write 0A 1B 2C 3D 4E 5F (key ") + key +
                   ") -> EEPROM now holds 0A 1B 2C 3D 4E 5F");
  i = find(log, "cmd", "AA 20 82 02 01 A1", "EEPROM read request", i);
  i = find(log, "reply", "", "EEPROM read reply 0A 1B 2C 3D 4E 5F", i);
  EXPECT_GE(i, 0);
}

// Opens a pty whose far end front_sim is to serve as an existing device, the
// way it serves an emulator's serial port.
class PtyPair {
 public:
  PtyPair() {
    // Close-on-exec: a front_sim that kept the master open would never see
    // the hang-up.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The far end can be opened only after grantpt and unlockpt. If any step fails the path stays
    // empty, which is what the test checks.
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0)
      slave_path_ = ptsname(master_);
  }
  ~PtyPair() { hang_up(); }
  int master() const { return master_; }
  const std::string &slave_path() const { return slave_path_; }
  // May be called more than once: the test hangs up itself and the destructor does so again.
  // Resetting the descriptor keeps the second call from closing a number that may by then belong
  // to another file.
  void hang_up() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  // Reads from the master until `want` bytes came or 10 s passed.
  std::string read_bytes(size_t want) {
    std::string got;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.size() < want && std::chrono::steady_clock::now() < until) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[64];
      // Takes no more than is still wanted, so bytes beyond `want` stay in the pty for a later
      // read. When the time is up the caller gets what came, perhaps less than it asked for.
      ssize_t n = read(master_, buf, std::min(sizeof buf, want - got.size()));
      if (n > 0) got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }

 private:
  int master_ = -1;
  std::string slave_path_;
};

TEST(SimIntegration, ServesAnExistingDeviceUntilItHangsUp) {
  TempDir dir;
  PtyPair pty;
  ASSERT_FALSE(pty.slave_path().empty());
  // The long wait keeps the script unfinished, so that the hang-up falls in the middle of it.
  std::string script = dir.file("device.script", "remote CH_UP\nwait 30s\n");
  std::string log_path = dir.file("device.log");
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    exec_target({FRONT_SIM_BINARY, "-b", "ZB50", "--device", pty.slave_path(), "--view", "lines",
                 "-l", log_path, "-s", script});
  }
  // The key press and its release reach the far end as kind-7 frames.
  EXPECT_EQ(pty.read_bytes(10), std::string("\x11\x05\x01\x0A\x21\x11\x05\x11\x0A\x31", 10));
  // Two frames, the second once the first was taken: an idle line between
  // them is no hang-up.
  const unsigned char text[] = {0x24, 0x0E, 0x2D, 0x56, 0x46, 0x44, 0x20,
                                0x54, 0x45, 0x53, 0x54, 0x2D, 0x20, 0xEC};
  const unsigned char led[] = {0x25, 0x04, 0x07, 0x30};
  // Waits up to 5 s (100 tries of 50 ms) for the text to reach the log. It reports no failure
  // itself; a frame that never arrived is caught by the searches at the end. Without this wait,
  // the hang-up could come before front_sim had read the last frame.
  auto logged = [&](const std::string &what) {
    for (int tries = 0; tries < 100 && read_file(log_path).find(what) == std::string::npos; ++tries)
      usleep(50000);
  };
  ASSERT_EQ(write(pty.master(), text, sizeof text), static_cast<ssize_t>(sizeof text));
  logged("-VFD TEST-");
  usleep(300000);
  ASSERT_EQ(write(pty.master(), led, sizeof led), static_cast<ssize_t>(sizeof led));
  logged("LED code 7");
  pty.hang_up();
  int status = 0;
  for (int tries = 0; tries < 200 && waitpid(pid, &status, WNOHANG) == 0; ++tries) usleep(50000);
  // Once the loop has collected the child, a further waitpid gives -1 and leaves `status` as it
  // was. Only a child still running after the 10 s gives 0 here, and it is killed so that it does
  // not outlive the test.
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "front_sim did not end when the line hung up";
  }
  // A hang-up in the middle of a script is a failed run.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  auto log = parse_log(read_file(log_path));
  int i = find(log, "start", "", "ZB50");
  ASSERT_GE(i, 0);
  // The start line must name the device that was handed over, not a pty of front_sim's own.
  EXPECT_NE(log[static_cast<size_t>(i)].meaning.find("device " + pty.slave_path()),
            std::string::npos);
  i = find(log, "cmd", "24 0E 2D 56 46 44 20 54 45 53 54 2D 20 EC", "text \"-VFD TEST-\"", i);
  i = find(log, "cmd", "25 04 07 30", "LED code 7", i);
  i = find(log, "note", "", "the line hung up", i);
  EXPECT_GE(i, 0);
}

TEST(SimIntegration, DeviceMustBeATerminalOfASerialKind) {
  TempDir dir;
  std::string plain = dir.file("plain", "not a terminal");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Status 3 stands for a device that could not be set up, 2 for a command line that is wrong in
  // itself. The infrared case gives 2 although /dev/null exists and opens: the kind alone rules
  // the option out.
  const Case cases[] = {
      {{"-b", "ZB50", "--device", plain}, 3, "is not a terminal"},
      {{"-b", "ZB50", "--device", dir.file("missing")}, 3, "cannot open"},
      {{"-b", "ZB52S_S", "--device", "/dev/null"}, 2, "the infrared kinds use a FIFO"},
      {{"-b", "ZB50", "--device"}, 2, "needs a value"},
  };
  for (const Case &c : cases) {
    std::vector<std::string> argv{FRONT_SIM_BINARY, "--view", "lines"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // There is no command and no script, so a front_sim that wrongly accepted the arguments would
    // wait on its line. The shorter limit ends that, and the status would then be 137.
    RunResult r = run(argv, dir, std::chrono::seconds(20));
    EXPECT_EQ(r.status, c.status) << c.args.back();
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
