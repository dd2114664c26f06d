/*
 * Formats each event as one line, writes it out at once if there is an output, and keeps the
 * newest lines in memory whether or not there is one.
 */
#include "event_log.h"

namespace sim {

namespace {
constexpr size_t kRecentLines = 64;
}

EventLog::~EventLog() {
  // Only open() sets owned_; a log that was just given a stream through use() leaves it open.
  if (owned_ && out_ != nullptr) std::fclose(out_);
}

bool EventLog::open(const std::string &path) {
  FILE *f = std::fopen(path.c_str(), "we");  // e: not the command's to write
  if (f == nullptr) return false;
  out_ = f;
  owned_ = true;
  return true;
}

std::string EventLog::format(double seconds, const char *kind, const Bytes &bytes,
                             const std::string &meaning) {
  return printf_string("%10.3f %-7s ", seconds, kind) + to_hex(bytes) + " | " + meaning;
}

void EventLog::event(double seconds, const char *kind, const Bytes &bytes,
                     const std::string &meaning) {
  std::string line = format(seconds, kind, bytes, meaning);
  if (out_ != nullptr) {
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
    // Readers follow the log while it grows (tests, tail -f).
    std::fflush(out_);
  }
  recent_.push_back(std::move(line));
  if (recent_.size() > kRecentLines) recent_.pop_front();
}

}  // namespace sim
