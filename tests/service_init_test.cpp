// contrib/front_paneld.init, the busybox init script, run with this
// machine's start-stop-daemon on the built service: it stops only
// front_paneld, and says OK only for a service that came up.
#include <gtest/gtest.h>

#include "service_helpers.h"

namespace {

using namespace service_test;

// The script with its settings in a scratch folder; the service's device
// is missing, which it waits out while serving its socket.
class InitScript : public testing::Test {
 protected:
  void SetUp() override {
    if (FRONT_CROSSCOMPILING) GTEST_SKIP() << "the script runs the service as a host program";
    if (system("command -v start-stop-daemon >/dev/null") != 0)
      GTEST_SKIP() << "no start-stop-daemon";
    setenv("FRONT_PANELD_DEFAULTS", defaults_.c_str(), 1);
    setenv("FRONT_SERIAL_DEVICE", dir_.file("no-device").c_str(), 1);
    settings("");
  }
  void settings(const std::string &extra) {
    dir_.file("defaults", std::string("DAEMON=") + FRONT_PANELD_BINARY + "\nPIDFILE=" + pidfile_ +
                              "\nFRONT_PANELD_SOCKET=" + socket_ + "\nFRONT_PANELD_GROUP=\n" +
                              extra);
  }
  // The script's exit status; its output in `out`.
  int run(const std::string &action, std::string &out) {
    const pid_t pid =
        spawn({"/bin/sh", std::string(FRONT_SOURCE_DIR) + "/contrib/front_paneld.init", action},
              dir_.file("out"), dir_.file("err"));
    const int status = wait_for(pid, 30s);
    out = read_file(dir_.file("out")) + read_file(dir_.file("err"));
    return status;
  }
  pid_t pid_in_file() const { return static_cast<pid_t>(std::atol(read_file(pidfile_).c_str())); }

  TempDir dir_;
  const std::string defaults_ = dir_.file("defaults"), pidfile_ = dir_.file("pid"),
                    socket_ = dir_.file("sock");
};

bool gone(pid_t pid) {
  for (int i = 0; i < 500 && kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(10ms);
  return kill(pid, 0) != 0;
}

TEST_F(InitScript, StopLeavesAnUnrelatedProcessNamedByThePidFileAlone) {
  const pid_t other = fork();
  if (other == 0) {
    execlp("sleep", "sleep", "1000", static_cast<char *>(nullptr));
    _exit(127);
  }
  std::ofstream(pidfile_) << other << "\n";
  std::string out;
  EXPECT_EQ(run("stop", out), 0);
  EXPECT_EQ(out, "Stopping front_paneld: OK\n");
  EXPECT_EQ(waitpid(other, nullptr, WNOHANG), 0)
      << "the script killed the process the pid file named";
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
}

TEST_F(InitScript, StartSaysOkOnceTheSocketServesAndStopEndsTheService) {
  std::string out;
  ASSERT_EQ(run("start", out), 0) << out;
  EXPECT_EQ(out, "Starting front_paneld: OK\n");
  const pid_t service = pid_in_file();
  Client c(socket_);
  EXPECT_EQ(c.ask("version").rfind("ok front_paneld ", 0), 0u);
  c.hang_up();
  EXPECT_EQ(run("stop", out), 0);
  EXPECT_EQ(out, "Stopping front_paneld: OK\n");
  EXPECT_TRUE(gone(service));
  EXPECT_FALSE(fs::exists(socket_));
  EXPECT_FALSE(fs::exists(pidfile_));
}

TEST_F(InitScript, StartSaysFailWhenTheServiceExitsAtOnce) {
  settings("FRONT_PANELD_MODEL=no-such-board\n");
  std::string out;
  EXPECT_EQ(run("start", out), 1);
  EXPECT_EQ(out, "Starting front_paneld: FAIL\n");
}

}  // namespace
