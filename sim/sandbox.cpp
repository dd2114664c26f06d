/*
 * Builds a temporary folder for one run, with harmless scripts in place of some programs and a
 * place for marker files, and collects the environment variables that lead the command there. make
 * does the work step by step; when a step fails it sets the error and returns null, and the
 * destructor of the half-built object clears away what exists. The folder lives as long as the
 * object, so the owner must keep it while the command runs.
 */
#include "sandbox.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace sim {

namespace {

constexpr std::array<const char *, 2> kStandIns = {"sh", "touch"};
// Where a distribution keeps its own programs; anything else first in PATH
// was put there by whoever started front_sim.
constexpr std::array<std::string_view, 6> kSystemFolders = {
    "/bin", "/usr/bin", "/sbin", "/usr/sbin", "/usr/local/bin", "/usr/local/sbin"};

// The folder in which PATH finds `name`, or "" when it finds none.
std::string found_in(const std::string &path, const char *name) {
  size_t start = 0;
  // Running on while start equals the size lets an empty last entry count: in "/bin:" the second
  // round starts at 5, the length, and looks in ".".
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string folder = end == start ? "." : path.substr(start, end - start);
    if (access((folder + "/" + name).c_str(), X_OK) == 0) return folder;
    start = end + 1;
  }
  return "";
}

bool is_system_folder(const std::string &folder) {
  for (std::string_view system : kSystemFolders)
    if (folder == system) return true;
  return folder.empty();
}

bool write_stand_in(const std::string &file, const char *name) {
  std::ofstream out(file);
  out << "#!/bin/sh\n"
      << "# front_sim's stand-in: on a PC the box's command is only announced.\n"
      << "echo \"front_sim: the box would run: " << name << " $*\" >&2\n";
  // Closing first flushes the text, so a failed write shows in the stream's state before the file
  // is made executable.
  out.close();
  return out && chmod(file.c_str(), 0755) == 0;
}

std::string temporary_folder() {
  const char *tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

}  // namespace

std::unique_ptr<Sandbox> Sandbox::make(std::string &error) {
  std::unique_ptr<Sandbox> s(new Sandbox);
  std::string pattern = temporary_folder() + "/front_sim.XXXXXX";
  // mkdtemp writes the real name over the X's, so from here on pattern is the folder's path.
  if (mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a scratch folder in " + temporary_folder() + ": " + std::strerror(errno);
    return nullptr;
  }
  // Set only once the folder exists: the destructor removes whatever this names.
  s->dir_ = pattern;
  const char *env_path = std::getenv("PATH");
  const std::string path = env_path != nullptr ? env_path : "/usr/bin:/bin";
  const std::string bin = s->dir_ + "/bin";
  for (const char *name : kStandIns) {
    if (!is_system_folder(found_in(path, name))) continue;
    if ((s->stand_ins_.empty() && mkdir(bin.c_str(), 0755) != 0) ||
        !write_stand_in(bin + "/" + name, name)) {
      error = "cannot make a stand-in for " + std::string(name) + " in " + bin;
      return nullptr;
    }
    s->stand_ins_.emplace_back(name);
  }
  if (!s->stand_ins_.empty()) s->env_.emplace_back("PATH", bin + ":" + path);
  const char *markers = std::getenv("FRONT_MARKER_DIR");
  if (markers == nullptr || *markers == '\0') {
    s->markers_ = s->dir_ + "/markers";
    if (mkdir(s->markers_.c_str(), 0755) != 0) {
      error = "cannot make the marker folder " + s->markers_ + ": " + std::strerror(errno);
      return nullptr;
    }
    s->env_.emplace_back("FRONT_MARKER_DIR", s->markers_);
  }
  return s;
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  // With an error code a failed removal is ignored instead of throwing out of a destructor.
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

std::string Sandbox::describe() const {
  std::string s;
  for (const auto &name : stand_ins_) s += (s.empty() ? "stand-ins for " : ", ") + name;
  if (!s.empty()) s += " (--for-real runs the real ones); ";
  s += markers_.empty() ? "markers where FRONT_MARKER_DIR says" : "markers in " + markers_;
  return s;
}

}  // namespace sim
