// The client's queue: whole lines in, bytes out as the socket accepts them.
#include "service/outbox.h"

#include <errno.h>
#include <sys/socket.h>

#include <cstring>

namespace paneld {

namespace {

constexpr char kOverflow[] = "err overflow\n";
constexpr size_t kOverflowSize = sizeof kOverflow - 1;

}  // namespace

void Outbox::clear() {
  length_ = 0;
  begun_ = 0;
  marked_ = false;
}

size_t Outbox::line_end(size_t from) const {
  const void *nl = std::memchr(bytes_ + from, '\n', length_ - from);
  if (nl == nullptr) return length_;
  return static_cast<size_t>(static_cast<const char *>(nl) - bytes_) + 1;
}

// The first line that has not begun going out, past the overflow mark.
void Outbox::drop_oldest() {
  const size_t from = begun_ + (marked_ ? kOverflowSize : 0);
  if (from >= length_) return;
  const size_t end = line_end(from);
  std::memmove(bytes_ + from, bytes_ + end, length_ - end);
  length_ -= end - from;
}

void Outbox::mark_overflow() {
  if (marked_) return;
  std::memmove(bytes_ + begun_ + kOverflowSize, bytes_ + begun_, length_ - begun_);
  std::memcpy(bytes_ + begun_, kOverflow, kOverflowSize);
  length_ += kOverflowSize;
  marked_ = true;
}

void Outbox::push(std::span<const char> line) {
  if (line.size() + kOverflowSize > kOutboxSize) return;
  if (length_ + line.size() <= kOutboxSize) {
    std::memcpy(bytes_ + length_, line.data(), line.size());
    length_ += line.size();
    return;
  }
  const size_t keep = begun_ + (marked_ ? kOverflowSize : 0);
  while (length_ > keep && length_ + line.size() + (marked_ ? 0 : kOverflowSize) > kOutboxSize)
    drop_oldest();
  if (length_ + line.size() + (marked_ ? 0 : kOverflowSize) > kOutboxSize) return;
  mark_overflow();
  std::memcpy(bytes_ + length_, line.data(), line.size());
  length_ += line.size();
}

bool Outbox::flush(int fd) {
  while (length_ > 0) {
    const ssize_t n = send(fd, bytes_, length_, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
    if (n == 0) return true;
    const size_t sent = static_cast<size_t>(n);
    const bool on_boundary = bytes_[sent - 1] == '\n';
    std::memmove(bytes_, bytes_ + sent, length_ - sent);
    length_ -= sent;
    if (marked_ && sent <= begun_) {
      begun_ -= sent;
      continue;
    }
    // The mark has begun to go out; the rest of a line cut mid-way must
    // follow it unchanged.
    marked_ = false;
    begun_ = on_boundary ? 0 : line_end(0);
  }
  return true;
}

}  // namespace paneld
