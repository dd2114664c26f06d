// The same bytes give the same keys and the same lines however the line
// cuts them into reads: a recorded stream of each serial board kind (keys,
// releases, replies, reports, skip bytes, noise) is fed whole, cut at every
// position, and cut at random positions, through MainGetKey and through the
// key take, and every feeding gives what the whole stream gave.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "capture.h"
#include "keys/keys.h"
#include "link/link.h"
#include "panel_frames.h"
#include "pty_peer.h"

namespace {

using namespace std::chrono_literals;

// Plain frame: header, length, payload, additive checksum; lengths other
// than 4, 5 and 7 carry a zero in the checksum's place.
Bytes plain(uint8_t header, const Bytes &payload) {
  Bytes f{header, static_cast<uint8_t>(payload.size() + 3)};
  f.insert(f.end(), payload.begin(), payload.end());
  uint8_t sum = 0;
  for (uint8_t b : f) sum = static_cast<uint8_t>(sum + b);
  const bool summed = f[1] == 4 || f[1] == 5 || f[1] == 7;
  f.push_back(summed ? sum : 0);
  return f;
}

Bytes bad_check(Bytes frame) {
  frame.back() = static_cast<uint8_t>(frame.back() + 1);
  return frame;
}

struct Stream {
  const char *name;
  int model, stb;
  Bytes bytes;
};

// Kind 7 alone drops a read whose first byte starts nothing its controller
// sends, so its stream has no noise between frames; a bad checksum makes
// noise inside the buffer all the same.
const Stream kStreams[] = {
    {"Kind1", 1, 1,
     Bytes{0x06} + sync_frame(0xE, {21}) + Bytes{0x15, 0x6E} + sync_frame(0xE, {22, 23}) +
         Bytes{0x55, 0xAA, 0x00} + sync_frame(0xD, {0x0F}) + bad_check(sync_frame(0xE, {24})) +
         sync_frame(0x6, {0x03}) + sync_frame(0xE, {0}) + sync_frame(0xE, {25})},
    {"Kind2", 1, 2,
     Bytes{0x06, 0x15, 0x6E, 0x55} + sync_frame(0xE, {21}) + sync_frame(0xE, {0}) +
         bad_check(sync_frame(0xE, {22})) + sync_frame(0xE, {5, 6, 7}) + Bytes{0x6E}},
    {"Kind3", 1, 3,
     plain(0x12, {0x01, 0x05}) + plain(0x10, {0xFA}) + plain(0x12, {0x11, 0x05}) +
         plain(0x12, {0xA4}) + Bytes{0x55} + plain(0x10, {0xFB}) + plain(0x12, {0x02, 0x0A}) +
         bad_check(plain(0x12, {0x01, 0x06})) + plain(0x14, {0x01}) + plain(0x12, {0xA3}) +
         plain(0x12, {0x01, 0x07})},
    {"Kind4Model2", 2, 4,
     plain(0x12, {0x00, 0x00, 0x2C}) + plain(0x10, {0xA3}) + plain(0x12, {0x00, 0x80, 0x2C}) +
         Bytes{0x55, 0x56} + plain(0x12, {0x00, 0x00, 0x38})},
    {"Kind7", 1, 7,
     plain(0x11, {0x01, 0x0A}) + plain(0x11, {0x11, 0x0A}) + plain(0x12, {0xA4}) +
         plain(0x10, {0xFA}) + plain(0x11, {0x02, 0x0B}) + plain(0x13, {0x21, 0x07}) +
         plain(0x10, {0xA3}) + bad_check(plain(0x11, {0x01, 0x0C})) + plain(0x11, {0x12, 0x0B}) +
         plain(0x14, {0x05}) + plain(0x12, {0xA3}) + plain(0x10, {0xFB}) +
         plain(0x11, {0x01, 0x0D})},
    {"Kind8", 1, 8,
     Bytes{0x06, 0x15} + sync_frame(0xE, {0x01, 0x05}) + sync_frame(0xE, {0x01, 0xFA}) +
         Bytes{0x6E, 0x55} + sync_frame(0xA, {0xA4}) + sync_frame(0xE, {0x02, 0x07}) +
         bad_check(sync_frame(0xE, {0x02, 0x08})) + sync_frame(0xE, {0x02, 0xF8}) +
         sync_frame(0xE, {0x01, 0x90}) +
         sync_frame(0x8, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}) + sync_frame(0xA, {0xA3}) +
         sync_frame(0xE, {0x01, 0x09})},
};

enum class Api { main_get_key, take };

struct Case {
  const Stream *stream;
  Api api;
};

std::string case_name(const testing::TestParamInfo<Case> &info) {
  return std::string(info.param.stream->name) +
         (info.param.api == Api::main_get_key ? "MainGetKey" : "Take");
}

// What a feeding gave: every key result in order, and every line.
struct Outcome {
  std::vector<int> keys;
  std::string out, err;
  bool operator==(const Outcome &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Outcome &o) {
  os << "keys";
  for (int k : o.keys) os << ' ' << std::hex << k << std::dec;
  return os << "\nout: " << o.out << "\nerr: " << o.err;
}

int bytes_waiting() {
  int n = 0;
  ioctl(front_fd, FIONREAD, &n);
  return n;
}

class SameBytesSameKeys : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const Stream &s = *GetParam().stream;
    StdCapture quiet;
    init_front(s.model, s.stb, 1);
    std::this_thread::sleep_for(30ms);
    quiet.stop();
  }

  // Puts the part in the line, then calls until the line is empty and no
  // event waits: a part of at most a read's size is read in one read.
  void feed(const Bytes &part, std::vector<int> &keys) {
    const int expected = bytes_waiting() + static_cast<int>(part.size());
    peer_.send(part);
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (bytes_waiting() < expected && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(1ms);
    while (bytes_waiting() > 0 || queued_key_events() > 0) {
      const int r = GetParam().api == Api::main_get_key ? MainGetKey() : frontpanel_take_key();
      if ((r & 0xFF) != FRONTPANEL_NO_KEY) keys.push_back(r);
    }
  }

  // Feeds the stream in parts that end at `cuts` (ascending), and at every
  // read's size beyond them.
  Outcome run(std::vector<size_t> cuts) {
    const Bytes &bytes = GetParam().stream->bytes;
    cuts.push_back(bytes.size());
    Outcome o;
    StdCapture cap;
    size_t from = 0;
    for (size_t cut : cuts) {
      while (from < cut) {
        const size_t to = std::min(cut, from + static_cast<size_t>(kRecvBufSize));
        feed(Bytes(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(to)),
             o.keys);
        from = to;
      }
    }
    cap.stop();
    o.out = cap.out();
    o.err = cap.err();
    return o;
  }

  PtyPeer peer_;
};

TEST_P(SameBytesSameKeys, HoweverTheReadsCutThem) {
  const Outcome whole = run({});
  ASSERT_FALSE(whole.keys.empty());
  const size_t size = GetParam().stream->bytes.size();
  for (size_t cut = 1; cut < size; ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut));
    ASSERT_EQ(run({cut}), whole);
  }
  std::mt19937 rng(20261218);
  for (int round = 0; round < 40; ++round) {
    std::vector<size_t> cuts;
    for (size_t at = 1 + rng() % 6; at < size; at += 1 + rng() % 9) cuts.push_back(at);
    std::string where;
    for (size_t c : cuts) where += " " + std::to_string(c);
    SCOPED_TRACE("cuts after" + where);
    ASSERT_EQ(run(cuts), whole);
  }
}

std::vector<Case> every_case() {
  std::vector<Case> cases;
  for (const Stream &s : kStreams) {
    cases.push_back({&s, Api::main_get_key});
    cases.push_back({&s, Api::take});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Streams, SameBytesSameKeys, testing::ValuesIn(every_case()), case_name);

}  // namespace
