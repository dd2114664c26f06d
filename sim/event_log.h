// The event log: one line per event, "SECONDS EVENT HEX | MEANING".
//
//      8.412 cmd     24 0E 2D 56 46 44 20 54 45 53 54 2D 20 EC | text "-VFD TEST-"
//
// EVENT is one word: start, line, cmd, bad, junk, reply, key, report, raw,
// script, console, note, child, end. HEX is "-" when the event has no bytes.
#pragma once

#include <cstdio>
#include <deque>
#include <string>

#include "bytes.h"

namespace sim {

class EventLog {
 public:
  EventLog() = default;
  ~EventLog();
  EventLog(const EventLog &) = delete;
  EventLog &operator=(const EventLog &) = delete;

  // Lines go to a file (false if it cannot be opened), to a stream, or nowhere.
  bool open(const std::string &path);
  void use(FILE *stream) { out_ = stream; }

  void event(double seconds, const char *kind, const Bytes &bytes, const std::string &meaning);
  // The most recent lines, for the live view.
  const std::deque<std::string> &recent() const { return recent_; }

  static std::string format(double seconds, const char *kind, const Bytes &bytes,
                            const std::string &meaning);

 private:
  FILE *out_ = nullptr;
  bool owned_ = false;
  std::deque<std::string> recent_;
};

}  // namespace sim
