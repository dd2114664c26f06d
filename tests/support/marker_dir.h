// A temporary folder named by FRONT_MARKER_DIR, so that the marker files the
// library makes land there and never in this machine's /tmp.
#pragma once

#include <string>

class MarkerDir {
 public:
  MarkerDir();
  ~MarkerDir();
  MarkerDir(const MarkerDir &) = delete;
  MarkerDir &operator=(const MarkerDir &) = delete;

  const std::string &path() const { return dir_; }
  std::string file(const std::string &name) const { return dir_ + "/" + name; }
  // The names in the folder, sorted, one a line: ".front_old\nHAVE_HDD\n".
  std::string files() const;

 private:
  std::string dir_;
  std::string old_value_;
  bool had_value_ = false;
};
