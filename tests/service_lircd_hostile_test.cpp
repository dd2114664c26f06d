// front_paneld's lircd socket against clients that write as they like: every
// command gets its one block, in order, whatever the writes' sizes; a line
// too long for a command gets an ERROR block; one user's connections cannot
// take every place, and a client refused is told so.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>

#include <memory>

#include "pty_peer.h"
#include "service_helpers.h"

namespace {

using namespace service_test;

// The service alone on a pty, with its lircd socket; both paths readable by
// another user.
struct LircdAlone {
  LircdAlone() {
    chmod(dir.path().c_str(), 0755);
    // Open to the group of user 65534 where the system names it (the
    // emulated box has no /etc/group).
    std::vector<std::string> args{"--lircd", lircd};
    if (getgrnam("nogroup") != nullptr) args.insert(args.end(), {"--group", "nogroup"});
    service = std::make_unique<Alone>(sock, args);
    ready = wait_for_socket(lircd, 20s);
  }
  ~LircdAlone() { EXPECT_EQ(service->stop(), 0) << service->err(); }
  PtyPeer peer;
  TempDir dir;
  const std::string sock = dir.file("sock"), lircd = dir.file("lircd");
  std::unique_ptr<Alone> service;
  bool ready = false;
};

// One block as "ECHO|STATUS|DATA": DATA its one data line, or "N lines".
std::string block_of(Client &c) {
  std::string line = c.line();
  while (line != "BEGIN") {  // key lines may come before a block
    if (line == "<none>" || line == "<closed>") return line;
    line = c.line();
  }
  std::string summary = c.line();
  summary += "|" + c.line();
  line = c.line();
  if (line == "DATA") {
    const int n = std::stoi(c.line());
    std::string data = n == 1 ? "" : std::to_string(n) + " lines";
    for (int i = 0; i < n; ++i) {
      const std::string d = c.line();
      if (n == 1) data = d;
    }
    summary += "|" + data;
    line = c.line();
  }
  return line == "END" ? summary : summary + " without END: " + line;
}

std::vector<std::string> repeated(int n, const std::string &what) {
  return std::vector<std::string>(static_cast<size_t>(n), what);
}

const std::string kVersion = "VERSION|SUCCESS|0.10.1";
const std::string kList = "LIST REMOTE|SUCCESS|29 lines";  // kind 2's remote

std::string times(int n, const std::string &what) {
  std::string s;
  for (int i = 0; i < n; ++i) s += what;
  return s;
}

struct Row {
  const char *name;
  std::vector<std::string> writes;  // each one send, in order
  std::vector<std::string> blocks;
  bool half_close = false;  // shuts its writing side after the writes
};

const std::string kLong(300, 'X'), kLongEcho(256, 'X'), kFull(256, 'F');

const std::vector<Row> kRows =
    {
        {"three commands in one write",
         {"LIST REMOTE\nLIST REMOTE\nVERSION\n"},
         {kList, kList, kVersion}},
        {"a hundred commands in one write", {times(100, "VERSION\n")}, repeated(100, kVersion)},
        {"forty large replies asked for at once",
         {times(40, "LIST REMOTE\n")},
         repeated(40, kList)},
        {"one byte a write",
         {"V", "E", "R", "S", "I", "O", "N", "\n", "L", "I", "S", "T", "\n"},
         {kVersion, "LIST|SUCCESS|2 lines"}},
        {"commands cut across writes",
         {"VERS", "ION\nLIST REM", "OTE\nVER", "SION\n"},
         {kVersion, kList, kVersion}},
        {"a line over 256 bytes, then a command",
         {kLong + "\nVERSION\n"},
         {kLongEcho + "|ERROR|command too long (at most 256 bytes)", kVersion}},
        {"a line over 256 bytes is answered before its newline comes",
         {kLong},
         {kLongEcho + "|ERROR|command too long (at most 256 bytes)"}},
        {"a line of 256 bytes is a command",
         {kFull + "\n"},
         {kFull + "|ERROR|unknown directive: \"" + kFull + "\""}},
        {"many long lines between commands",
         {times(30, kLong + "\nVERSION\n")},
         [] {
  std::vector<std::string> v;
  for (int i = 0; i < 30; ++i)
    v.insert(v.end(), {kLongEcho + "|ERROR|command too long (at most 256 bytes)", kVersion});
  return v;
         }()},
        {"a burst, then the writing side shut",
         {times(50, "LIST REMOTE\n")},
         repeated(50, kList),
         true},
};

void PrintTo(const Row &row, std::ostream *out) { *out << row.name; }

class LircdHostile : public testing::TestWithParam<Row> {};

TEST_P(LircdHostile, EveryCommandGetsItsBlockInOrder) {
  const Row &row = GetParam();
  LircdAlone a;
  ASSERT_TRUE(a.ready) << a.service->err();
  Client c(a.lircd);
  for (const std::string &w : row.writes) {
    c.send_raw(w);
    if (row.writes.size() > 1) std::this_thread::sleep_for(2ms);
  }
  if (row.half_close) shutdown(c.fd(), SHUT_WR);
  for (size_t i = 0; i < row.blocks.size(); ++i)
    ASSERT_EQ(block_of(c), row.blocks[i]) << "block " << i << " of " << row.blocks.size();
  if (row.half_close)
    EXPECT_EQ(c.line(), "<closed>");
  else
    EXPECT_EQ(c.line(300ms), "<none>") << "more blocks than commands";
  // The service is still everyone's.
  Client other(a.lircd);
  other.send_raw("VERSION\n");
  EXPECT_EQ(block_of(other), kVersion);
}

INSTANTIATE_TEST_SUITE_P(Rows, LircdHostile, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row> &info) {
  std::string name;
  for (const char *p = info.param.name; *p != '\0'; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  return name;
});

constexpr char kBusy[] = "BEGIN\nBUSY\nERROR\nDATA\n1\nno place is left for this client\nEND\n";

// What each of `n` connections of user 65534, all held open, was told.
std::string connect_as_nobody(const std::string &path, int n) {
  const group *nogroup = getgrnam("nogroup");
  int ends[2];
  if (nogroup == nullptr || pipe(ends) != 0) return "no nogroup";
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    if (setgid(nogroup->gr_gid) != 0 || setuid(65534) != 0) _exit(3);
    std::vector<std::unique_ptr<Client>> mine;
    std::string told;
    for (int i = 0; i < n; ++i) {
      mine.push_back(std::make_unique<Client>(path));
      mine.back()->send_raw("VERSION\n");
      const std::string b = block_of(*mine.back());
      told +=
          (b == kVersion ? "in"
           : b == "BUSY|ERROR|no place is left for this client" && mine.back()->line() == "<closed>"
               ? "refused"
               : b) +
          std::string(" ");
    }
    if (write(ends[1], told.data(), told.size()) < 0) _exit(4);
    close(ends[1]);
    pause();
    _exit(0);
  }
  close(ends[1]);
  std::string told;
  char chunk[512];
  for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;)
    told.append(chunk, static_cast<size_t>(got));
  close(ends[0]);
  return told + std::to_string(child);
}

TEST(LircdPlaces, OneUserHoldsThreeOthersStillGetInAndTheRefusedAreTold) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to be another user";
  if (getgrnam("nogroup") == nullptr) GTEST_SKIP() << "no group nogroup";
  LircdAlone a;
  ASSERT_TRUE(a.ready) << a.service->err();
  const std::string told = connect_as_nobody(a.lircd, 6);
  const size_t pid_at = told.rfind(' ') + 1;
  EXPECT_EQ(told.substr(0, pid_at), "in in in refused refused refused ");
  // Root takes the places left, and is refused, with the same block, past them.
  std::vector<std::unique_ptr<Client>> root;
  for (int i = 0; i < 5; ++i) {
    root.push_back(std::make_unique<Client>(a.lircd));
    root.back()->send_raw("VERSION\n");
    EXPECT_EQ(block_of(*root.back()), kVersion) << "root's connection " << i;
  }
  Client over(a.lircd);
  std::string got;
  for (std::string line = over.line(); line != "<closed>" && line != "<none>"; line = over.line())
    got += line + "\n";
  EXPECT_EQ(got, kBusy);
  const pid_t child = std::stoi(told.substr(pid_at));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

}  // namespace
