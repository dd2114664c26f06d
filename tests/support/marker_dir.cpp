/*
 * Points FRONT_MARKER_DIR at a new folder for the object's lifetime, then puts the earlier value
 * back and deletes the folder.
 */
#include "marker_dir.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>

MarkerDir::MarkerDir() {
  char dir[] = "/tmp/front_markers_XXXXXX";
  if (!mkdtemp(dir)) throw std::runtime_error("mkdtemp");
  dir_ = dir;
  const char *old = std::getenv("FRONT_MARKER_DIR");
  // Kept apart from the value, since an unset variable and an empty one are restored differently.
  had_value_ = old != nullptr;
  if (had_value_) old_value_ = old;
  setenv("FRONT_MARKER_DIR", dir_.c_str(), 1);
}

MarkerDir::~MarkerDir() {
  if (had_value_)
    setenv("FRONT_MARKER_DIR", old_value_.c_str(), 1);
  else
    unsetenv("FRONT_MARKER_DIR");
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string MarkerDir::files() const {
  // The directory iterator's order is unspecified; the set sorts the names.
  std::set<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(dir_))
    names.insert(entry.path().filename().string());
  std::string out;
  for (const auto &name : names) out += name + "\n";
  return out;
}
