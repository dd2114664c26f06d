// The command run against the simulated panel (front_test, a test program).
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace sim {

class Child {
 public:
  // Runs argv with `env_name`=`env_value`. With `console`, its standard
  // output and error go to a pty of their own that the simulator reads;
  // otherwise it shares the simulator's.
  static std::unique_ptr<Child> spawn(const std::vector<std::string> &argv, const char *env_name,
                                      const std::string &env_value, bool console, std::string &error);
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
