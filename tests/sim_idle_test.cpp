// front_sim with no command: its first line names the device, and it waits
// quietly on the line while a script expects something or after it ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "capture.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;

// front_sim with no command, standard output in `out`; stopped at the end.
class Idle {
 public:
  Idle(const std::vector<std::string> &args, const std::string &out) {
    std::vector<std::string> argv;
    std::istringstream words(FRONT_EMULATOR);
    for (std::string w; words >> w;) argv.push_back(w);
    argv.push_back(FRONT_SIM_BINARY);
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = fork();
    if (pid_ == 0) {
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int in = open("/dev/null", O_RDONLY);
      dup2(o, 1);
      dup2(in, 0);
      std::vector<char *> c;
      for (auto &a : argv) c.push_back(a.data());
      c.push_back(nullptr);
      execvp(c[0], c.data());
      _exit(126);
    }
  }
  ~Idle() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Idle(const Idle &) = delete;
  Idle &operator=(const Idle &) = delete;

  // Processor time used so far, user and system, in clock ticks.
  long cpu_ticks() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i) fields >> skip;  // state .. cmajflt
    long utime = 0, stime = 0;
    fields >> utime >> stime;
    return utime + stime;
  }

 private:
  pid_t pid_ = -1;
};

// Waits until `path` holds `text`; false after 20 s.
bool wait_for_text(const std::string &path, const std::string &text) {
  for (int i = 0; i < 2000; ++i) {
    if (read_file(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(SimIdle, WithNoCommandTheFirstLineIsTheDevicesPath) {
  TempDir dir;
  const std::string out = dir.file("out");
  Idle sim({"-b", "8", "--view", "lines"}, out);
  ASSERT_TRUE(wait_for_text(out, "| kind 8")) << read_file(out);
  const std::string text = read_file(out);
  const std::string first = text.substr(0, text.find('\n'));
  EXPECT_EQ(first.rfind("/dev/pts/", 0), 0u) << text;
  EXPECT_NE(text.find(", pty " + first + "\n"), std::string::npos)
      << "the start line names another path: " << text;
}

struct Quiet {
  const char *name;
  const char *script;
  const char *reached;  // in the log once the state to measure is reached
};

void PrintTo(const Quiet &c, std::ostream *os) { *os << c.name; }

class QuietSim : public testing::TestWithParam<Quiet> {};

// A resource check, not a time limit: a loop that waits uses next to no
// processor time over a second, one that spins uses all it is given.
TEST_P(QuietSim, UsesNextToNoProcessorTime) {
  TempDir dir;
  const std::string log = dir.file("log");
  const std::string script = dir.file("run.script", GetParam().script);
  Idle sim({"-b", "ZB50", "--view", "lines", "-l", log, "-s", script, "--grace", "100"},
           dir.file("out"));
  ASSERT_TRUE(wait_for_text(log, GetParam().reached)) << read_file(log);
  std::this_thread::sleep_for(300ms);  // past the grace a command would get
  const long before = sim.cpu_ticks();
  std::this_thread::sleep_for(1s);
  const long used_ms = (sim.cpu_ticks() - before) * 1000 / sysconf(_SC_CLK_TCK);
  EXPECT_LE(used_ms, 50) << "processor time used over a second";
}

INSTANTIATE_TEST_SUITE_P(Scripts, QuietSim,
                         testing::Values(Quiet{"after_the_script", "remote 5\n", "end of "},
                                         Quiet{"during_an_expect", "expect \"NEVER\" 60s\n",
                                               "expect \"NEVER\" within"}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
