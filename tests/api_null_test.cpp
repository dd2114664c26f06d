// Every public operation that takes a pointer, handed a null one on every
// board kind: nothing is sent, and the operation says so under its own name.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>

#include "panel_helpers.h"

using panel_test::Board;
using panel_test::Seen;

namespace {

struct NullCase {
  const char *name;
  std::function<void()> op;
  const char *err;
};

const NullCase kNullCases[] = {
    {"set_display", [] { set_display(nullptr); }, "F_set_display:1020 Null pointer\n"},
    {"set_udisplay_empty", [] { set_udisplay(nullptr, 0); }, "F_set_udisplay:987 Null pointer\n"},
    {"set_udisplay_short", [] { set_udisplay(nullptr, 3); }, "F_set_udisplay:987 Null pointer\n"},
    {"set_udisplay_long", [] { set_udisplay(nullptr, 40); }, "F_set_udisplay:987 Null pointer\n"},
    {"vfd_cg_ram_save", [] { vfd_cg_ram_save(1, nullptr); },
     "F_vfd_cg_ram_save:3296 Null pointer\n"},
};

struct KindCase {
  const NullCase *op;
  int kind;
};

void PrintTo(const KindCase &c, std::ostream *os) { *os << c.op->name << " kind " << c.kind; }

std::vector<KindCase> every_kind() {
  std::vector<KindCase> cases;
  for (const NullCase &op : kNullCases)
    for (int kind = 0; kind <= 8; ++kind) cases.push_back({&op, kind});
  return cases;
}

class NullPointer : public testing::TestWithParam<KindCase> {};

TEST_P(NullPointer, SendsNothingAndIsReported) {
  Board board(GetParam().kind);
  const Seen seen = board.run(GetParam().op->op);
  EXPECT_EQ(seen.frames, "");
  EXPECT_EQ(seen.out, "");
  EXPECT_EQ(seen.err, GetParam().op->err);
}

INSTANTIATE_TEST_SUITE_P(PointerOperations, NullPointer, testing::ValuesIn(every_kind()),
                         [](const auto &info) {
  return std::string(info.param.op->name) + "_kind" + std::to_string(info.param.kind);
});

// The MAC operations keep what they did: a missing text is a text without
// digits, and a read without a buffer still asks and takes the reply.
TEST(NullPointerMac, WriteWithoutTextSendsNothing) {
  Board board(8);
  int result = -1;
  const Seen seen = board.run([&] { result = set_eepromWR_TTYS1(nullptr); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(seen.frames, "");
  EXPECT_EQ(seen.out, "(2)MAC write (string): \nerror: MAC data(using 0-9, a-f, A-F) !\n");
  EXPECT_EQ(seen.err, "");
}

TEST(NullPointerMac, ReadWithoutBufferStillTakesTheReply) {
  Board board(8);
  // The reply is in the line before the read's 20 ms wait starts.
  board.peer().send(unhex("AA DF 87 00 11 22 33 44 55 66 2F"));
  int result = -1;
  const Seen seen = board.run([&] { result = set_eepromRD_TTYS1(nullptr); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(seen.frames, "AA 20 82 02 01 A1");
  EXPECT_EQ(seen.err, "");
}

}  // namespace
