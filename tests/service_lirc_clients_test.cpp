// Debian's own lircd clients (irw, irexec, irsend, from the lirc package) on
// front_paneld's lircd socket, with keys pressed on front_sim: they are the
// judge of the protocol.
#include <gtest/gtest.h>

#include "service_helpers.h"

namespace {

using namespace service_test;

// The clients run on the build machine; a build for the box has none to run.
#define NEED_LIRC_CLIENTS()                                                              \
  do {                                                                                   \
    if (FRONT_CROSSCOMPILING) GTEST_SKIP() << "lirc's clients run on the build machine"; \
    ASSERT_EQ(std::system("command -v irw irexec irsend >/dev/null"), 0)                 \
        << "Debian's lirc is not installed (scripts/test installs it)";                  \
  } while (0)

// Connections to `path` the service has taken: its sockets in the kernel's
// table, less the listener.
int connections_to(const std::string &path) {
  std::ifstream in("/proc/net/unix");
  int n = 0;
  for (std::string line; std::getline(in, line);)
    if (line.size() > path.size() &&
        line.compare(line.size() - path.size(), path.size(), path) == 0 &&
        line[line.size() - path.size() - 1] == ' ')
      ++n;
  return n - 1;
}

// Waits until `n` clients connected and the service took them: it takes
// connections in order, so once a later one is answered, they are in.
bool wait_connections(const std::string &path, int n) {
  int i = 0;
  for (; i < 1000 && connections_to(path) < n; ++i) std::this_thread::sleep_for(10ms);
  Client probe(path);
  probe.send_raw("VERSION\n");
  for (std::string line = probe.line(); line != "END"; line = probe.line())
    if (line == "<none>" || line == "<closed>") return false;
  return i < 1000;
}

void show(const SimRun &run, const std::string &text) {
  Client c(run.socket());
  ASSERT_EQ(c.ask("text \"" + text + "\" 9"), "ok");
}

class Spawned {
 public:
  Spawned(const TempDir &dir, const std::string &name, const std::vector<std::string> &argv)
      : out_(dir.file(name + ".out")) {
    pid_ = spawn(argv, out_, dir.file(name + ".err"));
  }
  ~Spawned() {
    if (pid_ > 0) kill(pid_, SIGKILL), waitpid(pid_, nullptr, 0);
  }
  int wait(std::chrono::milliseconds limit = 10s) {
    const int s = wait_for(pid_, limit);
    if (s != -1) pid_ = -1;
    return s;
  }
  std::string out(size_t lines = 0) const {
    return lines == 0 ? read_file(out_) : wait_lines(out_, lines);
  }

 private:
  std::string out_;
  pid_t pid_ = -1;
};

// front_paneld with its lircd socket, on front_sim playing `script`.
struct LircRun {
  LircRun(const char *board, const char *kind, const std::string &script,
          std::vector<std::string> wrapper = {})
      : lircd(here.file("lircd")),
        run(board, kind, script, {"--lircd", lircd}, std::move(wrapper)) {}
  TempDir here;
  const std::string lircd;
  SimRun run;
};

// Keys pressed on kind 7 once the service shows "GO", and what irw prints.
struct IrwCase {
  const char *what, *keys, *lines;
};

class IrwPrints : public testing::TestWithParam<IrwCase> {};

TEST_P(IrwPrints, EachPressAt00) {
  NEED_LIRC_CLIENTS();
  const IrwCase &c = GetParam();
  LircRun r("ZB50", "7", std::string("expect \"GO\" 30s\n") + c.keys + kEndScript);
  ASSERT_TRUE(r.run.ready()) << r.run.err();
  Spawned irw(r.run.dir(), "irw", {"irw", r.lircd});
  ASSERT_TRUE(wait_connections(r.lircd, 1));
  show(r.run, "GO");
  EXPECT_EQ(irw.out(3), c.lines);
  EXPECT_EQ(show_end_text(r.run), 0) << r.run.err();
  EXPECT_EQ(irw.wait(), 0) << "irw ends when the socket closes";
}

// Kind 7's reports that the box went to sleep or woke read as its power key
// and have no release: each a new press, never a key held down.
INSTANTIATE_TEST_SUITE_P(
    Keys, IrwPrints,
    testing::Values(IrwCase{"RemoteAndFront", "remote OK\nfront MENU\nremote OK\n",
                            "0000000000000017 00 KEY_OK REMOTE\n"
                            "0000000000000044 00 KEY_MENU FRONT\n"
                            "0000000000000017 00 KEY_OK REMOTE\n"},
                    IrwCase{"ModeReportsAsPowerPresses", "mode sleep\nmode normal\nremote OK\n",
                            "00000000000000f1 00 KEY_POWER REMOTE\n"
                            "00000000000000f1 00 KEY_POWER REMOTE\n"
                            "0000000000000017 00 KEY_OK REMOTE\n"}),
    [](const testing::TestParamInfo<IrwCase> &info) { return std::string(info.param.what); });

TEST(ServiceLircClients, IrwSeesAHeldKeyCountUpAndTheNextPressStartAt00) {
  NEED_LIRC_CLIENTS();
  // The infrared kinds repeat a held channel key once it was held 500 ms.
  LircRun r("ZB52S_S", "5", "wait 3s\nremote CH_UP 900ms\nremote CH_UP\nwait 1s\nquit\n");
  ASSERT_TRUE(r.run.ready()) << r.run.err();
  Spawned irw(r.run.dir(), "irw", {"irw", r.lircd});
  ASSERT_TRUE(wait_connections(r.lircd, 1));
  EXPECT_EQ(r.run.finish(), 0) << r.run.err();
  irw.wait();
  // Each press a run of counts from 00 up: 00 01 02 ... for the held one.
  std::istringstream lines(irw.out());
  std::vector<std::vector<int>> runs;
  for (std::string line; std::getline(lines, line);) {
    ASSERT_EQ(line.substr(16), " " + line.substr(17, 2) + " KEY_CHANNELUP REMOTE") << line;
    const int count = std::stoi(line.substr(17, 2), nullptr, 16);
    if (count == 0) runs.emplace_back();
    ASSERT_FALSE(runs.empty()) << irw.out();
    EXPECT_EQ(count, static_cast<int>(runs.back().size())) << irw.out();
    runs.back().push_back(count);
  }
  ASSERT_EQ(runs.size(), 2u) << irw.out();
  EXPECT_GE(runs[0].size(), 3u) << "held 900 ms: repeated once past 500 ms";
}

TEST(ServiceLircClients, IrexecRunsItsCommandOncePerPress) {
  NEED_LIRC_CLIENTS();
  LircRun r("ZB50", "7", "expect \"GO\" 30s\nremote OK\nremote OK\n" + kEndScript);
  ASSERT_TRUE(r.run.ready()) << r.run.err();
  const std::string ran = r.here.file("ran");
  const std::string lircrc =
      r.here.file("lircrc",
                  "begin\n  prog = irexec\n  remote = REMOTE\n  button = KEY_OK\n"
                  "  config = echo pressed >> " +
                      ran + "\nend\n");
  Spawned irexec(r.run.dir(), "irexec", {"env", "LIRC_SOCKET_PATH=" + r.lircd, "irexec", lircrc});
  ASSERT_TRUE(wait_connections(r.lircd, 1));
  show(r.run, "GO");
  EXPECT_EQ(wait_lines(ran, 2), "pressed\npressed\n");
  EXPECT_EQ(show_end_text(r.run), 0) << r.run.err();
  irexec.wait();
  EXPECT_EQ(read_file(ran), "pressed\npressed\n");
}

TEST(ServiceLircClients, IrsendVersionAndListSucceed) {
  NEED_LIRC_CLIENTS();
  LircRun r("ZB50", "7", kEndScript);
  SimRun &run = r.run;
  const std::string &lircd = r.lircd;
  ASSERT_TRUE(run.ready()) << run.err();
  struct Call {
    std::vector<std::string> args;
    const char *out;
  };
  // irsend itself wants a remote and a code after every directive.
  const Call calls[] = {{{"VERSION", "", ""}, "0.10.1\n"}, {{"LIST", "", ""}, "REMOTE\nFRONT\n"}};
  for (const Call &call : calls) {
    std::vector<std::string> argv{"irsend", "-d", lircd};
    argv.insert(argv.end(), call.args.begin(), call.args.end());
    Spawned irsend(run.dir(), "irsend", argv);
    EXPECT_EQ(irsend.wait(), 0) << call.args[0];
    EXPECT_EQ(irsend.out().rfind(call.out, 0), 0u) << irsend.out();
  }
  Spawned list(run.dir(), "list", {"irsend", "-d", lircd, "LIST", "FRONT", ""});
  EXPECT_EQ(list.wait(), 0);
  EXPECT_NE(list.out().find("0000000000000044 KEY_MENU\n"), std::string::npos) << list.out();
  Spawned send(run.dir(), "send", {"irsend", "-d", lircd, "SEND_ONCE", "REMOTE", "KEY_OK"});
  EXPECT_NE(send.wait(), 0) << "there is no transmitter";
  EXPECT_EQ(show_end_text(run), 0) << run.err();
}

TEST(ServiceLircClients, ANewIrwSeesKeysAfterTheServiceRestarts) {
  NEED_LIRC_CLIENTS();
  const std::string script =
      "expect \"ONE\" 30s\nremote OK\nexpect \"TWO\" 60s\nremote MENU\n" + kEndScript;
  // The first service is stopped by the test; the second takes the same panel.
  LircRun r("ZB50", "7", script, {"sh", "-c", "\"$@\"; exec \"$@\"", "sh"});
  SimRun &run = r.run;
  const std::string &lircd = r.lircd;
  ASSERT_TRUE(run.ready()) << run.err();
  {
    Spawned irw(run.dir(), "irw1", {"irw", lircd});
    ASSERT_TRUE(wait_connections(lircd, 1));
    show(run, "ONE");
    EXPECT_EQ(irw.out(1), "0000000000000017 00 KEY_OK REMOTE\n");
    Client service(run.socket());
    kill(service.peer_pid(), SIGTERM);
    EXPECT_EQ(irw.wait(), 0) << "irw ends when the service goes";
  }
  ASSERT_TRUE(wait_for_socket(run.socket(), 30s));
  Spawned irw(run.dir(), "irw2", {"irw", lircd});
  ASSERT_TRUE(wait_connections(lircd, 1));
  show(run, "TWO");
  EXPECT_EQ(irw.out(1), "0000000000000044 00 KEY_MENU REMOTE\n");
  EXPECT_EQ(show_end_text(run), 0) << run.err();
}

TEST(ServiceLircClients, SighupLeavesTheServiceUpAndIrwPrintsTheSighupBlock) {
  NEED_LIRC_CLIENTS();
  LircRun r("ZB50", "7", "expect \"GO\" 30s\nremote OK\n" + kEndScript);
  SimRun &run = r.run;
  const std::string &lircd = r.lircd;
  ASSERT_TRUE(run.ready()) << run.err();
  Spawned irw(run.dir(), "irw", {"irw", lircd});
  ASSERT_TRUE(wait_connections(lircd, 1));
  Client service(run.socket());
  kill(service.peer_pid(), SIGHUP);
  EXPECT_EQ(irw.out(3), "BEGIN\nSIGHUP\nEND\n");
  EXPECT_EQ(service.ask("version").rfind("ok front_paneld ", 0), 0u)
      << "the service stopped on SIGHUP";
  show(run, "GO");
  EXPECT_EQ(irw.out(4), "BEGIN\nSIGHUP\nEND\n0000000000000017 00 KEY_OK REMOTE\n");
  EXPECT_EQ(show_end_text(run), 0) << run.err();
}

}  // namespace
