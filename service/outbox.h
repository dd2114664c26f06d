// What front_paneld still has to send to one client: a bounded byte queue of
// whole lines that never blocks the service.
#pragma once

#include <cstddef>
#include <span>

namespace paneld {

inline constexpr size_t kOutboxSize = 4096;

class Outbox {
 public:
  // Queues one line (newline included). When it does not fit, the oldest
  // lines not yet begun are dropped and one "err overflow" line stands in
  // their place, ahead of what is left, until the client has read it.
  void push(std::span<const char> line);
  // Writes what the socket takes now; false when the peer is gone.
  bool flush(int fd);
  bool empty() const { return length_ == 0; }
  size_t size() const { return length_; }
  void clear();

 private:
  size_t line_end(size_t from) const;
  void drop_oldest();
  void mark_overflow();

  char bytes_[kOutboxSize];
  size_t length_ = 0;
  size_t begun_ = 0;     // bytes at the front that must go out untouched
  bool marked_ = false;  // an "err overflow" line sits right after begun_
};

}  // namespace paneld
