// The command run against the simulated panel (front_test, a test program).
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sim {

class Child {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;
  // Runs argv with these variables set. argv[0] is looked up in the PATH
  // front_sim was given, not in a PATH of `env`, which only the command's own
  // children search. With `console`, its standard output and error go to a
  // pty of their own that the simulator reads; otherwise it shares the
  // simulator's.
  static std::unique_ptr<Child> spawn(const std::vector<std::string> &argv, const Environment &env,
                                      bool console, std::string &error);
  ~Child();
  Child(const Child &) = delete;
  Child &operator=(const Child &) = delete;

  pid_t pid() const { return pid_; }
  int console_fd() const { return console_; }
  // Collects the exit without waiting; true once the command has ended.
  bool reap();
  bool ended() const { return ended_; }
  // As a shell reports it: the exit code, or 128 + the signal number.
  int exit_status() const { return status_; }
  std::string describe() const;
  // Sends a signal to the command's process group.
  void signal(int sig) const;

 private:
  Child() = default;
  pid_t pid_ = -1;
  int console_ = -1;
  bool ended_ = false;
  int status_ = 0;
  int raw_status_ = 0;
};

}  // namespace sim
