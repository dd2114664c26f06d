// Shared set-up of the panel tests: a board started the library's own way on
// a recording pty, and one operation's exact frames and console lines.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "capture.h"
#include "link/link.h"
#include "pty_peer.h"

namespace panel_test {

// What one operation left behind: its frames (as hex) and console lines.
struct Seen {
  std::string frames;
  std::string out;
  std::string err;
};

// Bytes no operation sends in this order: written straight to the device
// after an operation, their arrival proves that everything before them did.
inline const Bytes kMarker = {0xE7, 0x7E, 0xC3, 0x3C, 0xE7};

// Kinds 0, 5 and 6 reach the serial line only with front model 2.
inline int model_for(int kind) { return kind == 0 || kind == 5 || kind == 6 ? 2 : 1; }

class Board {
 public:
  // Starts the board with the start-up of kinds 7 and 8 skipped; the start-up
  // of the other kinds and its console chatter are not under test.
  explicit Board(int kind) {
    StdCapture quiet;
    init_front(model_for(kind), kind, -1);
    quiet.stop();
    EXPECT_GE(front_fd, 0) << "the board's line did not open";
    drain();
  }

  PtyPeer &peer() { return peer_; }

  // Every byte the library wrote since the last drain, marker excluded.
  Bytes drain() {
    if (write(front_fd, kMarker.data(), kMarker.size()) != static_cast<ssize_t>(kMarker.size())) {
      ADD_FAILURE() << "cannot write the marker";
      return {};
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    Bytes got = peer_.received();
    while (!ends_with_marker(got)) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the marker never arrived; got " << hex(got);
        return got;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      got = peer_.received();
    }
    peer_.clear();
    got.resize(got.size() - kMarker.size());
    return got;
  }

  // Runs op on a working line.
  template <typename Op>
  Seen run(Op op) {
    StdCapture cap;
    op();
    cap.stop();
    return {hex(drain()), cap.out(), cap.err()};
  }

  // Runs op with the device closed: every write fails at once. (A hung-up
  // pty fails writes only once the kernel has finished the hang-up, too late
  // for a frame sent without the plain frames' pause.)
  template <typename Op>
  Seen run_closed(Op op) {
    frontdev_close();
    StdCapture cap;
    op();
    cap.stop();
    return {"", cap.out(), cap.err()};
  }

 private:
  static bool ends_with_marker(const Bytes &got) {
    return got.size() >= kMarker.size() &&
           std::equal(kMarker.begin(), kMarker.end(),
                      got.end() - static_cast<long>(kMarker.size()));
  }

  PtyPeer peer_;  // constructed before init_front: it names the line to open
};

inline const char kPlainRefused[] = "F_frontdev_write:690 This stb is not support\n";
inline const char kSyncRefused[] = "F_send_varnok_cmd:706 This stb is not support\n";

}  // namespace panel_test
