// What front_sim gives its command so that a box's habits stay off the PC:
// the standby scripts a board runs through `sh`, a `touch` a program may
// call, and the marker files the library leaves in /tmp.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sim {

class Sandbox {
 public:
  // A scratch folder with stand-ins for `sh` and `touch` that say what the
  // box would run and do nothing, and a folder for the markers. A stand-in
  // goes in only where PATH finds the system's own program: a caller that
  // put a program of that name first in PATH has a stand-in already.
  // FRONT_MARKER_DIR, when set, is the caller's and is kept.
  static std::unique_ptr<Sandbox> make(std::string &error);
  ~Sandbox();
  Sandbox(const Sandbox &) = delete;
  Sandbox &operator=(const Sandbox &) = delete;

  // Variables for the command, PATH among them when a stand-in was made.
  const std::vector<std::pair<std::string, std::string>> &environment() const { return env_; }
  // One line for the event log: what stands in for what.
  std::string describe() const;

 private:
  Sandbox() = default;
  std::string dir_;
  std::vector<std::string> stand_ins_;
  std::string markers_;
  std::vector<std::pair<std::string, std::string>> env_;
};

}  // namespace sim
