/*
 * Sends descriptors 1 and 2 to temporary files and reads those files back once the originals are
 * restored. StdCapture redirects on construction, and whichever of out(), err(), stop() or the
 * destructor comes first ends the capture for both streams. FakeCommands changes PATH for its
 * lifetime and gathers the calls in one shared log file.
 */
#include "capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

std::string temp_file() {
  char path[] = "/tmp/front_cap_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) throw std::runtime_error("mkstemp");
  close(fd);
  return path;
}

int redirect(int target, const std::string &path) {
  // Text still buffered in stdio belongs to the old target, so it is flushed before the descriptor
  // changes.
  fflush(nullptr);
  int saved = dup(target);
  int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
  dup2(fd, target);
  close(fd);
  return saved;
}

}  // namespace

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

StdCapture::StdCapture() : out_path_(temp_file()), err_path_(temp_file()) {
  saved_out_ = redirect(STDOUT_FILENO, out_path_);
  saved_err_ = redirect(STDERR_FILENO, err_path_);
}

StdCapture::~StdCapture() { stop(); }

void StdCapture::stop() {
  if (stopped_) return;
  stopped_ = true;
  // Flushes into the capture files while the descriptors still point there; later the text would
  // reach the restored streams.
  fflush(nullptr);
  dup2(saved_out_, STDOUT_FILENO);
  dup2(saved_err_, STDERR_FILENO);
  close(saved_out_);
  close(saved_err_);
  out_ = read_file(out_path_);
  err_ = read_file(err_path_);
  unlink(out_path_.c_str());
  unlink(err_path_.c_str());
}

std::string StdCapture::out() {
  stop();
  return out_;
}

std::string StdCapture::err() {
  stop();
  return err_;
}

FakeCommands::FakeCommands(std::initializer_list<const char *> names) {
  char dir[] = "/tmp/front_fake_XXXXXX";
  if (!mkdtemp(dir)) throw std::runtime_error("mkdtemp");
  dir_ = dir;
  for (const char *name : names) {
    std::string path = dir_ + "/" + name;
    std::ofstream script(path);
    // The shell expands $* when the script runs: touch /tmp/a appends the line "touch /tmp/a".
    script << "#!/bin/sh\necho \"" << name << " $*\" >> '" << dir_ << "/log'\n";
    script.close();
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  const char *path = getenv("PATH");
  old_path_ = path ? path : "";
  setenv("PATH", (dir_ + ":" + old_path_).c_str(), 1);
}

FakeCommands::~FakeCommands() {
  setenv("PATH", old_path_.c_str(), 1);
  std::filesystem::remove_all(dir_);
}

std::string FakeCommands::log() const { return read_file(dir_ + "/log"); }
