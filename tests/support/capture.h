// Exact capture of standard output and standard error (the file descriptors,
// so that stdio, write(2) and child processes are all caught).
#pragma once

#include <initializer_list>
#include <string>

class StdCapture {
 public:
  StdCapture();  // starts capturing at once
  ~StdCapture();
  StdCapture(const StdCapture &) = delete;
  StdCapture &operator=(const StdCapture &) = delete;

  // Stop capturing (idempotent) and return what was written.
  std::string out();
  std::string err();
  void stop();

 private:
  int saved_out_ = -1, saved_err_ = -1;
  std::string out_path_, err_path_;
  std::string out_, err_;
  bool stopped_ = false;
};

// A folder of fake commands ("touch", "sh") put first in PATH: each logs its
// command line as one line to a file instead of doing anything.
class FakeCommands {
 public:
  explicit FakeCommands(std::initializer_list<const char *> names = {"touch", "sh"});
  ~FakeCommands();
  // Every logged command line, e.g. "touch /tmp/HAVE_HDD\n".
  std::string log() const;

 private:
  std::string dir_;
  std::string old_path_;
};

std::string read_file(const std::string &path);
