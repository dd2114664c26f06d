// front_paneld under test: started under front_sim (or alone on a pty), and
// clients that speak its line protocol over the real socket.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "capture.h"
#include "temp_dir.h"

namespace service_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Programs built for the box run under the emulator when there is one.
inline std::vector<std::string> on_target(std::vector<std::string> argv) {
  std::istringstream words(FRONT_EMULATOR);
  std::vector<std::string> emulator;
  for (std::string word; words >> word;) emulator.push_back(word);
  argv.insert(argv.begin(), emulator.begin(), emulator.end());
  return argv;
}

inline pid_t spawn(const std::vector<std::string> &argv, const std::string &out,
                   const std::string &err) {
  pid_t pid = fork();
  if (pid == 0) {
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, 1);
    dup2(e, 2);
    // Nothing of the test's (a pty's master side, a client socket) leaks in.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    std::vector<char *> args;
    for (auto &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// Exit status, 128 + signal, or -1 when it did not end within `limit`.
inline int wait_for(pid_t pid, std::chrono::milliseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) return -1;
    std::this_thread::sleep_for(10ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A TCP port on the loopback (LCDproc's side of the service).
struct TcpPort {
  int number = 0;
};

// One connection to the service.
class Client {
 public:
  explicit Client(TcpPort port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port.number));
    if (connect(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  explicit Client(const std::string &path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    if (connect(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~Client() { hang_up(); }
  Client(const Client &) = delete;
  Client &operator=(const Client &) = delete;

  bool connected() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void hang_up() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  void send_raw(const std::string &bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return;
      at += static_cast<size_t>(n);
    }
  }
  // One line without its newline; "<none>" when none came in time.
  std::string line(std::chrono::milliseconds limit = 10s) {
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string l = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return l;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0 || fd_ < 0) return "<none>";
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[4096];
      ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return "<closed>";
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  std::string ask(const std::string &request) {
    send_raw(request + "\n");
    return line();
  }
  // The service's process, from the socket's peer credentials.
  pid_t peer_pid() const {
    ucred cred{};
    socklen_t len = sizeof cred;
    getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &cred, &len);
    return cred.pid;
  }

 private:
  int fd_ = -1;
  std::string buffer_;
};

// The file once it holds `lines` lines (or after a while, as it is).
inline std::string wait_lines(const std::string &file, size_t lines) {
  std::string text;
  for (int i = 0; i < 1000; ++i) {
    text = read_file(file);
    if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return text;
}

inline bool wait_for_socket(const std::string &path, std::chrono::milliseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    Client probe(path);
    if (probe.connected()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// front_paneld run by front_sim on a board, with a script for the panel's side.
class SimRun {
 public:
  // `wrapper`: a command put before front_paneld's (e.g. a shell that closes
  // descriptors first).
  SimRun(const std::string &board, const std::string &kind, const std::string &script,
         std::vector<std::string> paneld_extra = {}, std::vector<std::string> wrapper = {}) {
    socket_ = dir_.file("sock");
    log_ = dir_.file("sim.log");
    std::vector<std::string> argv{FRONT_SIM_BINARY,
                                  "-b",
                                  board,
                                  "--view",
                                  "lines",
                                  "-l",
                                  log_,
                                  "-s",
                                  dir_.file("run.script", script),
                                  "--grace",
                                  "500",
                                  "--"};
    std::vector<std::string> paneld{FRONT_PANELD_BINARY, "-m", kind, "--socket", socket_};
    paneld.insert(paneld.end(), paneld_extra.begin(), paneld_extra.end());
    argv.insert(argv.end(), wrapper.begin(), wrapper.end());
    for (auto &a : on_target(paneld)) argv.push_back(a);
    pid_ = spawn(on_target(argv), dir_.file("sim.out"), dir_.file("sim.err"));
    ready_ = wait_for_socket(socket_, 30s);
  }
  ~SimRun() {
    if (pid_ > 0 && wait_for(pid_, 1ms) == -1) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool ready() const { return ready_; }
  const std::string &socket() const { return socket_; }
  // front_sim's exit status once its script ended.
  int finish(std::chrono::milliseconds limit = 60s) {
    int s = wait_for(pid_, limit);
    if (s == -1) kill(pid_, SIGKILL), waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return s;
  }
  std::string log() const { return read_file(log_); }
  std::string err() const { return read_file(dir_.file("sim.err")); }
  const TempDir &dir() const { return dir_; }

 private:
  TempDir dir_;
  std::string socket_, log_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

// The service alone on a pty that plays a kind-2 controller.
class Alone {
 public:
  explicit Alone(const std::string &socket, std::vector<std::string> extra = {}) {
    std::vector<std::string> argv{FRONT_PANELD_BINARY, "-p",  "IR_NEC", "-m", "ZB70",
                                  "--socket",          socket};
    argv.insert(argv.end(), extra.begin(), extra.end());
    pid_ = spawn(on_target(argv), dir_.file("out"), dir_.file("err"));
  }
  ~Alone() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  int stop(int sig = SIGTERM) {
    kill(pid_, sig);
    int s = wait_for(pid_, 10s);
    pid_ = -1;
    return s;
  }
  int wait(std::chrono::milliseconds limit = 10s) {
    int s = wait_for(pid_, limit);
    if (s != -1) pid_ = -1;
    return s;
  }
  std::string err() const { return read_file(dir_.file("err")); }
  pid_t pid() const { return pid_; }

 private:
  TempDir dir_;
  pid_t pid_ = -1;
};

// A front_sim script that ends once the service shows kEndText.
inline constexpr char kEndText[] = "THE END";
inline const std::string kEndScript = std::string("expect \"") + kEndText + "\" 60s\nquit\n";

// Shows kEndText on top of every other text; front_sim's exit status.
inline int show_end_text(SimRun &run) {
  Client c(run.socket());
  c.ask(std::string("text \"") + kEndText + "\" 255");
  return run.finish();
}

struct Event {
  std::string kind, hex, meaning;
};

// "SECONDS EVENT HEX | MEANING", one a line.
inline std::vector<Event> parse_log(const std::string &text) {
  std::vector<Event> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string seconds;
    Event e;
    words >> seconds >> e.kind;
    size_t bar = line.find(" | ");
    if (bar == std::string::npos) continue;
    size_t start = line.find_first_not_of(' ', line.find(e.kind) + e.kind.size());
    e.hex = line.substr(start, bar - start);
    e.meaning = line.substr(bar + 3);
    out.push_back(e);
  }
  return out;
}

// Index of the first "cmd" event at or after `from` with these bytes (or,
// with empty bytes, whose meaning holds `meaning`); -1 if none.
inline int find_cmd(const std::vector<Event> &log, const std::string &hex,
                    const std::string &meaning = "", int from = 0) {
  for (size_t i = static_cast<size_t>(from < 0 ? log.size() : static_cast<size_t>(from));
       i < log.size(); ++i) {
    if (log[i].kind != "cmd") continue;
    if (!hex.empty() && log[i].hex != hex) continue;
    if (!meaning.empty() && log[i].meaning.find(meaning) == std::string::npos) continue;
    return static_cast<int>(i);
  }
  return -1;
}

inline long vm_kib(pid_t pid, const std::string &field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  return -1;
}

}  // namespace service_test
