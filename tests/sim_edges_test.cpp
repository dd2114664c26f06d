// front_sim at its edges: a command that cannot start, folders where files
// belong, hex captures with a bad word, durations, and the signals the
// command starts with.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board.h"
#include "capture.h"
#include "script.h"

#ifndef FRONT_EMULATOR
#define FRONT_EMULATOR ""
#endif

namespace {

namespace fs = std::filesystem;

class Folder {
 public:
  Folder() {
    char dir[] = "/tmp/front_sim_edges_XXXXXX";
    path_ = mkdtemp(dir);
  }
  ~Folder() { fs::remove_all(path_); }
  std::string file(const std::string &name, const std::string &content) const {
    const std::string p = path_ + "/" + name;
    std::ofstream(p) << content;
    return p;
  }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

// front_sim with these arguments, its output in files; at most 30 s.
Ran front_sim(const std::vector<std::string> &args, const Folder &folder) {
  const std::string out = folder.path() + "/out", err = folder.path() + "/err";
  std::vector<std::string> argv;
  std::istringstream words(FRONT_EMULATOR);
  for (std::string w; words >> w;) argv.push_back(w);
  argv.push_back(FRONT_SIM_BINARY);
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = fork();
  if (pid == 0) {
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open("/dev/null", O_RDONLY);
    dup2(o, 1);
    dup2(e, 2);
    dup2(in, 0);
    // front_sim gets nothing of the test's: what its command finds is its own.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    std::vector<char *> c;
    for (auto &a : argv) c.push_back(a.data());
    c.push_back(nullptr);
    execvp(c[0], c.data());
    _exit(126);
  }
  Ran r;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "front_sim did not end in time";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = read_file(out);
  r.err = read_file(err);
  return r;
}

// The documented status of a command that could not be set up.
constexpr int kSetupFailed = 3;
constexpr int kUsageError = 2;

}  // namespace

TEST(SimEdges, ACommandThatCannotStartGivesTheDocumentedStatus) {
  Folder folder;
  const Ran r = front_sim({"-b", "8", "--view", "lines", "--", "/nonexistent/command"}, folder);
  EXPECT_EQ(r.status, kSetupFailed);
  EXPECT_NE(r.err.find("front_sim: cannot run /nonexistent/command: No such file or directory\n"),
            std::string::npos)
      << r.err;
}

TEST(SimEdges, HelpDocumentsThatStatus) {
  Folder folder;
  const Ran r = front_sim({"--help"}, folder);
  EXPECT_NE(r.out.find("3 when the device or the command could not be set up"), std::string::npos);
}

TEST(SimEdges, AScriptThatIsAFolderIsNamed) {
  Folder folder;
  const Ran r = front_sim({"-b", "8", "-s", folder.path(), "--", "true"}, folder);
  EXPECT_EQ(r.status, kUsageError);
  EXPECT_EQ(r.err, "front_sim: script " + folder.path() + " is a folder\n");
}

TEST(SimEdges, ACaptureThatIsAFolderIsNamed) {
  Folder folder;
  const Ran r = front_sim({"--decode", folder.path()}, folder);
  EXPECT_EQ(r.status, kUsageError);
  EXPECT_EQ(r.err, "front_sim: capture " + folder.path() + " is a folder\n");
  EXPECT_EQ(r.out, "");
}

struct BadHex {
  const char *name;
  const char *text;
  const char *error;
};

void PrintTo(const BadHex &c, std::ostream *os) { *os << c.name; }

class BadHexCapture : public testing::TestWithParam<BadHex> {};

TEST_P(BadHexCapture, NamesTheLineAndDecodesNothing) {
  Folder folder;
  const std::string capture = folder.file("capture.txt", GetParam().text);
  const Ran r = front_sim({"--decode", capture, "-b", "ZB50"}, folder);
  EXPECT_EQ(r.status, kUsageError);
  EXPECT_EQ(r.err, "front_sim: " + capture + ": " + GetParam().error + "\n");
  EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Captures, BadHexCapture,
    testing::Values(BadHex{"letter", "28 03 2B\n# a comment\n20 04 8G A5\n",
                           "line 3: \"8G\" is no hex byte"},
                    BadHex{"odd_word", "28032B3\n", "line 1: \"28032B3\" is no hex byte"},
                    BadHex{"bare_prefix", "28 03\n0x\n", "line 2: \"0x\" is no hex byte"},
                    BadHex{"word", "28 03 2B end\n", "line 1: \"end\" is no hex byte"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SimEdges, GoodHexTextStillDecodes) {
  Folder folder;
  const std::string capture =
      folder.file("capture.txt", "# the device query\n28 03 2B  # kind 7\n");
  const Ran r = front_sim({"--decode", capture, "-b", "ZB50"}, folder);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("000000  ok            28 03 2B"), std::string::npos) << r.out;
}

struct DurationCase {
  const char *text;
  int ms;  // -1: refused
};

void PrintTo(const DurationCase &c, std::ostream *os) { *os << "\"" << c.text << "\""; }

class Duration : public testing::TestWithParam<DurationCase> {};

TEST_P(Duration, OnlyPlainDecimalNumbersWithAUnit) {
  const auto d = sim::parse_duration(GetParam().text);
  if (GetParam().ms < 0) {
    EXPECT_FALSE(d.has_value()) << *d;
  } else {
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(*d, GetParam().ms);
  }
}

// "0x10s" reads Text_Hex10s, "1.5s" Text_1Point5s: a name says what the
// text holds.
std::string duration_name(const testing::TestParamInfo<DurationCase> &info) {
  std::string text = info.param.text, out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "0x") == 0) {
      out += "Hex";
      ++i;
    } else if (text[i] == '.') {
      out += "Point";
    } else if (text[i] == '-') {
      out += "Minus";
    } else {
      out += text[i];
    }
  }
  return "Text_" + out;
}

INSTANTIATE_TEST_SUITE_P(Texts, Duration,
                         testing::Values(DurationCase{"500", 500}, DurationCase{"500ms", 500},
                                         DurationCase{"1.5s", 1500}, DurationCase{"0.25s", 250},
                                         DurationCase{"0x10s", -1}, DurationCase{"0x10", -1},
                                         DurationCase{"1e3", -1}, DurationCase{"infs", -1},
                                         DurationCase{"nan", -1}, DurationCase{"1.2.3s", -1},
                                         DurationCase{"-5", -1}, DurationCase{"s", -1},
                                         DurationCase{".s", -1}),
                         duration_name);

TEST(SimEdges, AScriptWithAHexDurationIsRefused) {
  std::istringstream in("wait 0x10s\n");
  std::string error;
  EXPECT_FALSE(sim::parse_script(in, "t.script", sim::Board{7, 1}, error).has_value());
  EXPECT_EQ(error, "t.script:1: bad duration \"0x10s\"");
}

// front_sim ignores SIGPIPE for itself; the command must start as from a
// shell, or a pipeline in it would never see a closed reader.
TEST(SimEdges, TheCommandStartsWithDefaultSignals) {
  if (FRONT_CROSSCOMPILING) GTEST_SKIP() << "the command is a host shell";
  Folder folder;
  const std::string status = folder.path() + "/status";
  const Ran r = front_sim({"-b", "8", "--view", "lines", "--", "sh", "-c",
                           "grep -E '^Sig(Ign|Blk)' /proc/self/status > " + status},
                          folder);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string lines = read_file(status);
  std::istringstream in(lines);
  std::string name, mask;
  int seen = 0;
  while (in >> name >> mask) {
    const unsigned long long bits = std::stoull(mask, nullptr, 16);
    if (name == "SigIgn:") {
      EXPECT_EQ(bits & (1ull << (SIGPIPE - 1)), 0u) << lines;
    }
    if (name == "SigBlk:") {
      EXPECT_EQ(bits, 0u) << lines;
    }
    ++seen;
  }
  EXPECT_EQ(seen, 2) << lines;
}

// The command gets its standard descriptors and nothing else of front_sim's:
// not the log, the capture, /dev/null or a pipe of its own to write into.
TEST(SimEdges, TheCommandGetsOnlyItsStandardDescriptors) {
  if (FRONT_CROSSCOMPILING) GTEST_SKIP() << "the command is a host shell";
  Folder folder;
  const std::string fds = folder.path() + "/fds";
  const Ran r = front_sim(
      {"-b", "8", "--view", "lines", "-l", folder.path() + "/log", "--capture",
       folder.path() + "/cap", "--", "/bin/sh", "-c", "exec >" + fds + "; ls -l /proc/$$/fd"},
      folder);
  EXPECT_EQ(r.status, 0) << r.err;
  std::istringstream in(read_file(fds));
  std::vector<std::string> numbers;
  // "lr-x------ 1 root root 64 Jan 1 00:00 0 -> /dev/null": the word before "->".
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string word, last;
    while (words >> word && word != "->") last = word;
    if (word == "->") numbers.push_back(last);
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"0", "1", "2"})) << read_file(fds);
}

// The script quits; the command ignores SIGTERM, so front_sim waits 2 s
// before SIGKILL: asleep, not polling. The work it did in that time (its CPU
// time, which no load on the machine makes larger) is far below the wait.
TEST(SimEdges, WaitingForACommandThatIgnoresSigtermIsAsleep) {
  if (FRONT_CROSSCOMPILING) GTEST_SKIP() << "the command is a host shell";
  Folder folder;
  const std::string script = folder.file("quit.script", "quit\n");
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0), dup2(null, 1);
    execl(FRONT_SIM_BINARY, FRONT_SIM_BINARY, "-b", "8", "--view", "lines", "-s", script.c_str(),
          "--", "/bin/sh", "-c", "trap '' TERM; sleep 10", static_cast<char *>(nullptr));
    _exit(126);
  }
  int status = 0;
  rusage used{};
  ASSERT_EQ(wait4(pid, &status, 0, &used), pid);
  const long cpu_ms = (used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1000 +
                      (used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1000;
  EXPECT_EQ(status, 0);
  EXPECT_LT(cpu_ms, 300) << "front_sim polled while it waited";
}

// A capture too large to decode whole is refused, not read without end.
TEST(SimEdges, AnEndlessCaptureIsRefused) {
  Folder folder;
  const Ran r = front_sim({"--decode", "/dev/zero"}, folder);
  EXPECT_EQ(r.status, kUsageError);
  EXPECT_EQ(r.err, "front_sim: /dev/zero: over 32 MiB; decode it in parts\n");
  EXPECT_EQ(r.out, "");
}

namespace {

// front_sim started as a developer starts it by hand: without the marker
// folder CTest gives every test.
class NoMarkerDir {
 public:
  NoMarkerDir() {
    if (const char *v = std::getenv("FRONT_MARKER_DIR")) saved_ = v;
    unsetenv("FRONT_MARKER_DIR");
  }
  ~NoMarkerDir() {
    if (!saved_.empty()) setenv("FRONT_MARKER_DIR", saved_.c_str(), 1);
  }
  NoMarkerDir(const NoMarkerDir &) = delete;
  NoMarkerDir &operator=(const NoMarkerDir &) = delete;

 private:
  std::string saved_;
};

struct SafetyCase {
  const char *name;
  std::vector<std::string> options;
  bool stand_ins;  // sh and touch are front_sim's, the markers in its scratch folder
};

void PrintTo(const SafetyCase &c, std::ostream *os) { *os << c.name; }

class SimOnAPc : public ::testing::TestWithParam<SafetyCase> {};

}  // namespace

// What the command finds when it looks for sh and touch and the markers'
// folder: front_sim's stand-ins and scratch folder, unless --for-real.
TEST_P(SimOnAPc, TheCommandGetsStandInsUnlessForReal) {
  if (FRONT_CROSSCOMPILING) GTEST_SKIP() << "the command is a host shell";
  const SafetyCase &c = GetParam();
  Folder folder;
  NoMarkerDir unset;
  std::vector<std::string> args = c.options;
  for (const char *a :
       {"-b", "8", "--view", "lines", "--", "sh", "-c",
        "echo \"sh=$(command -v sh) touch=$(command -v touch) markers=${FRONT_MARKER_DIR-unset}\""})
    args.emplace_back(a);
  const Ran r = front_sim(args, folder);
  ASSERT_EQ(r.status, 0) << r.err;
  const size_t at = r.out.find("sh=");
  ASSERT_NE(at, std::string::npos) << r.out;
  std::istringstream words(r.out.substr(at));
  std::string sh, touch, markers;
  words >> sh >> touch >> markers;
  if (c.stand_ins) {
    const std::string scratch = sh.substr(3, sh.size() - 3 - std::string("/bin/sh").size());
    EXPECT_NE(scratch.find("/front_sim."), std::string::npos) << sh;
    EXPECT_EQ(touch, "touch=" + scratch + "/bin/touch");
    EXPECT_EQ(markers, "markers=" + scratch + "/markers");
    EXPECT_FALSE(fs::exists(scratch)) << "the scratch folder outlived front_sim";
  } else {
    EXPECT_EQ(sh.find("/front_sim."), std::string::npos) << sh;
    EXPECT_EQ(touch.find("/front_sim."), std::string::npos) << touch;
    EXPECT_EQ(markers, "markers=unset");
  }
}

INSTANTIATE_TEST_SUITE_P(Sim, SimOnAPc,
                         ::testing::Values(SafetyCase{"ByDefault", {}, true},
                                           SafetyCase{"ForReal", {"--for-real"}, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// front_test's power key on kind 7 announces the standby script rather than
// running this machine's sh on it.
TEST(SimEdges, ThePowerKeyOnKind7OnlyAnnouncesTheStandbyScript) {
  if (FRONT_CROSSCOMPILING) GTEST_SKIP() << "front_test runs under the emulator there";
  Folder folder;
  NoMarkerDir unset;
  const std::string script =
      folder.file("keys.script", "expect \"-VFD TEST-\" 15s\nremote POWER\nwait 1s\nquit\n");
  const Ran r = front_sim({"-b", "ZB50", "-s", script, "--view", "lines", "--", FRONT_TEST_BINARY,
                           "-p", "IR_NEC", "-m", "ZB50"},
                          folder);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("front_sim: the box would run: sh /DISK2/etc/standby.sh\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("/DISK2/etc/standby.sh: "), std::string::npos) << "a real sh ran it:\n"
                                                                      << r.err;
  EXPECT_NE(r.out.find("note    - | stand-ins for sh, touch"), std::string::npos) << r.out;
}
