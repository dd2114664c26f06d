// front_ctl when the service has no room for it or goes away under it: an
// exit status and a reason, never a silent end or a death by SIGPIPE.
#include <gtest/gtest.h>

#include <memory>

#include "service_helpers.h"

namespace {

using namespace service_test;

constexpr char kEndText[] = "THE END";
const std::string kEndScript = std::string("expect \"") + kEndText + "\" 60s\nquit\n";

struct Ran {
  int status;
  std::string err;
};

Ran front_ctl(const std::string &socket, std::vector<std::string> args, const TempDir &dir) {
  args.insert(args.begin(), {FRONT_CTL_BINARY, "--socket", socket});
  const pid_t pid = spawn(on_target(args), dir.file("ctl.out"), dir.file("ctl.err"));
  const int status = wait_for(pid, 30s);
  if (status == -1) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
  return {status, read_file(dir.file("ctl.err"))};
}

TEST(ServiceCtl, AFullServiceIsReportedAsBusy) {
  SimRun run("ZB50", "7", kEndScript);
  ASSERT_TRUE(run.ready()) << run.err();
  // Idle connections until the service turns one away: it is full.
  std::vector<std::unique_ptr<Client>> idle;
  for (int i = 0; i < 64; ++i) {
    idle.push_back(std::make_unique<Client>(run.socket()));
    if (idle.back()->ask("version") == "err busy") break;
  }
  ASSERT_EQ(idle.back()->line(), "<closed>") << "the service took " << idle.size() << " clients";
  idle.pop_back();
  // The service closes at once, so the request's write often finds the
  // socket closed: the answer is read all the same.
  for (const char *request : {"version", "keys"}) {
    for (int i = 0; i < 5; ++i) {
      const Ran r = front_ctl(run.socket(), {request}, run.dir());
      EXPECT_EQ(r.status, 1) << request << " run " << i;
      EXPECT_EQ(r.err, "front_ctl: busy\n") << request << " run " << i;
    }
  }
  idle.clear();
  Client c(run.socket());
  c.ask(std::string("text \"") + kEndText + "\" 255");
  EXPECT_EQ(run.finish(), 0) << run.err();
}

TEST(ServiceCtl, KeysEndsWithAReasonWhenTheServiceGoes) {
  SimRun run("ZB50", "7", kEndScript);
  ASSERT_TRUE(run.ready()) << run.err();
  const pid_t keys = spawn(on_target({FRONT_CTL_BINARY, "--socket", run.socket(), "keys"}),
                           run.dir().file("keys.out"), run.dir().file("keys.err"));
  Client watcher(run.socket());
  for (int i = 0; i < 500 && watcher.ask("state").find("clients=2") == std::string::npos; ++i)
    std::this_thread::sleep_for(10ms);
  ASSERT_NE(watcher.ask("state").find("clients=2"), std::string::npos)
      << "front_ctl keys never joined";
  watcher.ask(std::string("text \"") + kEndText + "\" 255");
  EXPECT_EQ(run.finish(), 0) << run.err();
  const int status = wait_for(keys, 10s);
  if (status == -1) kill(keys, SIGKILL), waitpid(keys, nullptr, 0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(read_file(run.dir().file("keys.err")), "front_ctl: the service went away\n");
}

}  // namespace
