// The box's standby script as a hostile or careless one is written: one that
// prints megabytes, one that starts a child and waits, one that ignores
// SIGTERM. Its output reaches the log whole and folded; stopping the service
// stops the script's whole process group.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "service_helpers.h"

namespace {

using namespace service_test;

// `sh` for the service: the standby script's body, whatever it is called with.
std::string fake_shell(const TempDir &dir, const std::string &body) {
  mkdir(dir.file("bin").c_str(), 0755);
  const std::string sh = dir.file("bin/sh", "#!/bin/sh\nran=" + dir.file("ran") + "\n" + body);
  chmod(sh.c_str(), 0755);
  return dir.file("bin");
}

// Gone, or a zombie that whoever inherited it has still to reap.
bool gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string skip, state;
  return !(stat >> skip >> skip >> state) || state == "Z";
}

bool all_gone(const std::vector<pid_t> &pids, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    bool all = true;
    for (pid_t p : pids) all = all && gone(p);
    if (all) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(20ms);
  }
}

struct Row {
  const char *name;
  const char *body;  // the script: writes its pids (a line each) to $ran, then "done"
  bool stop;         // the service is stopped while the script runs
  // What the service's log must hold, and must not.
  const char *logged, *not_logged;
};

void PrintTo(const Row &row, std::ostream *out) { *out << row.name; }

const Row kRows[] = {
    {"a script that prints 3 MB ends well and its lines are folded",
     "echo $$ >>$ran\nhead -c 3000000 /dev/zero | tr '\\0' x | fold -w 99 >&2 || exit 3\n"
     "echo done >>$ran\n",
     false, "more like: xxxxxxxxxx", "exit status"},
    {"stopping the service stops the script and what it started",
     "echo $$ >>$ran\nsleep 30 &\necho $! >>$ran\nwait\necho done >>$ran\n", true,
     "standby.sh: stopped with the service", ""},
    {"a script that ignores SIGTERM is stopped too",
     "trap '' TERM\necho $$ >>$ran\nsleep 30 &\necho $! >>$ran\nwait\necho done >>$ran\n", true,
     "standby.sh: stopped with the service", ""},
};

class Scripts : public testing::TestWithParam<Row> {};

TEST_P(Scripts, RunLoggedAndStopWithTheService) {
  const Row &row = GetParam();
  TempDir dir;
  const std::string path = fake_shell(dir, row.body) + ":" + std::getenv("PATH");
  setenv("PATH", path.c_str(), 1);
  SimRun run("ZB50", "7", kEndScript);
  ASSERT_TRUE(run.ready()) << run.err();
  Client c(run.socket());
  ASSERT_EQ(c.ask("sleep"), "ok");
  const std::string ran = dir.file("ran");
  std::vector<pid_t> pids;
  if (row.stop) {
    std::istringstream lines(wait_lines(ran, 2));
    for (long pid; lines >> pid;) pids.push_back(static_cast<pid_t>(pid));
    ASSERT_EQ(pids.size(), 2u) << read_file(ran);
    kill(c.peer_pid(), SIGTERM);
    EXPECT_EQ(run.finish(), 0) << run.err();
    EXPECT_TRUE(all_gone(pids, 5s)) << "the script or its child outlived the service";
    EXPECT_EQ(read_file(ran).find("done"), std::string::npos) << "the script ran to its end";
  } else {
    EXPECT_NE(wait_lines(ran, 2).find("done"), std::string::npos) << read_file(ran);
    EXPECT_EQ(show_end_text(run), 0) << run.err();
  }
  const std::string err = run.err();
  EXPECT_NE(err.find(row.logged), std::string::npos) << err.substr(0, 2000);
  if (*row.not_logged != '\0') {
    EXPECT_EQ(err.find(row.not_logged), std::string::npos) << err.substr(0, 2000);
  }
  EXPECT_EQ(err.find("\n\n"), std::string::npos) << "an empty line in the log: " << err;
}

INSTANTIATE_TEST_SUITE_P(Rows, Scripts, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row> &info) {
  std::string name;
  for (const char *p = info.param.name; *p != '\0'; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  return name;
});

}  // namespace
