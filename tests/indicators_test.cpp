// Indicators, icons and display controls: each operation's frames on the
// kinds that take it, its absence on the others, and its failure reports.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "panel_helpers.h"

using panel_test::Board;
using panel_test::kPlainRefused;
using panel_test::kSyncRefused;
using panel_test::Seen;

namespace {

// What one call should leave behind: the bytes sent, as upper-case hex with spaces, and the text
// on standard output and standard error. A field left out stays an empty string, which is compared
// like any other value, so {"14 04 01 19"} also demands that nothing is printed.
struct Expect {
  const char *frames = "";
  const char *out = "";
  const char *err = "";
};

// Kinds that share one expectation. An operation that speaks two protocols has two of these:
// network_icon(1) has one for kind 7 with a summed frame and one for kinds 1 and 2 with an XOR
// frame.
struct KindsExpect {
  std::vector<int> kinds;
  Expect expect;
};

// One operation: what it does on the kinds listed, and, when every kind is
// run, what it does on the rest.
struct OpRow {
  // Becomes the front part of the test name, so it must be unique among the rows and hold only
  // letters, digits and underscores, which is all GoogleTest accepts there.
  const char *name;
  // A plain function pointer, so a row's lambda can't capture anything; arguments are written
  // inside its body.
  void (*op)();
  // Kinds with an expectation of their own. This may be empty, as for VYFront_version, where the
  // rest applies to kinds 1 to 8 alike.
  std::vector<KindsExpect> listed;
  bool every_kind;
  // Read only when every_kind is true. With kListedOnly the value is ignored and the kinds not
  // listed get no case.
  Expect rest;
};

// Names for the every_kind column. Use kEveryKind once per operation to pin its refusals, and
// kListedOnly for further arguments, where repeating those refusals would add nothing.
constexpr bool kEveryKind = true;
constexpr bool kListedOnly = false;
// No frame and no text. As a rest value it says that the operation ignores the kind silently,
// unlike kPlainRefused or kSyncRefused, which expect a message.
const Expect kNothing{};

constexpr char kEmptyText7[] = "24 0E 20 20 20 20 20 20 20 20 20 20 20 92";

// Frames are written out in full so that the checksum is tested too. Those starting with a byte
// such as 14 or 22 carry their total length second and end in the low byte of the sum: 14 + 04 +
// 01 = 19. Those starting with AA 20 end in the XOR of the bytes after AA: 20 ^ 62 ^ 02 ^ 01 = 41.
// When a payload byte changes, the last byte must change with it.
const std::vector<OpRow> kOps = {
    // led_timer_packet from program start: one bit each, the writer refusing
    // the kinds without plain frames.
    {"set_timer_display_on", [] { set_timer_display_on(); },
     {{{3, 4, 7}, {"14 04 01 19"}}}, kEveryKind, {"", "", kPlainRefused}},
    {"set_timer_display_off", [] { set_timer_display_off(); },
     {{{3, 4, 7}, {"14 04 00 18"}}}, kEveryKind, {"", "", kPlainRefused}},
    {"set_green_led_on", [] { set_green_led_on(); },
     {{{3, 4, 7}, {"14 04 02 1A"}}}, kEveryKind, {"", "", kPlainRefused}},
    {"set_green_led_off", [] { set_green_led_off(); },
     {{{3, 4, 7}, {"14 04 00 18"}}}, kEveryKind, {"", "", kPlainRefused}},
    {"set_red_led_on", [] { set_red_led_on(); },
     {{{3, 4}, {"14 04 04 1C"}}, {{7}, {"25 04 00 29"}}}, kEveryKind, {"", "", kPlainRefused}},
    {"set_red_led_off", [] { set_red_led_off(); },
     {{{3, 4}, {"14 04 00 18"}}, {{7}, {"25 04 01 2A"}}}, kEveryKind, {"", "", kPlainRefused}},
    // Icons.
    {"network_icon_1", [] { network_icon(1); },
     {{{7}, {"22 05 02 10 39"}}, {{1, 2}, {"AA 20 62 02 01 41"}}}, kEveryKind,
     {"", "", "F_network_icon:2970 This stb is not support\n"}},
    {"network_icon_0", [] { network_icon(0); },
     {{{7}, {"22 05 02 00 29"}}, {{1, 2}, {"AA 20 62 02 00 40"}}}, kListedOnly, kNothing},
    {"network_icon_2", [] { network_icon(2); },
     {{{7}, {"22 05 02 20 49"}}, {{1, 2}, kNothing}}, kListedOnly, kNothing},
    {"action_icon_3", [] { action_icon(3); },
     {{{7}, {"22 05 01 03 2B"}}, {{1, 2, 8}, {"AA 20 62 01 03 40"}}}, kEveryKind,
     {"", "", kSyncRefused}},
    {"action_icon_minus1", [] { action_icon(-1); },
     {{{7}, {"22 05 01 FF 27"}}, {{8}, {"AA 20 62 01 FF BC"}}}, kListedOnly, kNothing},
    {"action_icon_6", [] { action_icon(6); }, {{{7}, {"22 05 06 01 2E"}}}, kListedOnly, kNothing},
    {"action_icon_7", [] { action_icon(7); }, {{{7}, {"22 05 06 00 2D"}}}, kListedOnly, kNothing},
    // Types 5 and above 7 switch the motion icon off, as 7 does.
    {"action_icon_5", [] { action_icon(5); }, {{{7}, {"22 05 06 00 2D"}}}, kListedOnly, kNothing},
    {"action_icon_8", [] { action_icon(8); }, {{{7}, {"22 05 06 00 2D"}}}, kListedOnly, kNothing},
    {"vfd_motion_icon", [] { vfd_motion_icon(2); }, {{{7}, {"22 05 01 02 2A"}}}, kEveryKind,
     kNothing},
    {"vfd_motion_icon_enable", [] { vfd_motion_icon_enable(1); }, {{{7}, {"22 05 06 01 2E"}}},
     kEveryKind, kNothing},
    {"vfd_set_icon_map", [] { vfd_set_icon_map(2); }, {{{7}, {"22 05 08 02 31"}}}, kEveryKind,
     kNothing},
    {"vfd_set_motion_icon", [] { vfd_set_motion_icon(3); }, {{{7}, {"22 05 09 03 33"}}},
     kEveryKind, kNothing},
    {"vfd_set_icon_speed", [] { vfd_set_icon_speed(3); }, {{{7}, {"29 04 03 30"}}}, kEveryKind,
     kNothing},
    {"vfd_epg_time_0", [] { vfd_epg_time(0); },
     {{{7}, {"22 05 06 00 2D 22 05 08 01 30 22 05 09 01 31 22 05 01 00 28"}}}, kEveryKind,
     kNothing},
    {"vfd_epg_time_3", [] { vfd_epg_time(3); }, {{{7}, {"22 05 01 03 2B"}}}, kListedOnly,
     kNothing},
    // LEDs and mute.
    {"led_onoff_1", [] { led_onoff(1); }, {{{7}, {"25 04 02 2B"}}}, kEveryKind, kNothing},
    {"led_onoff_0", [] { led_onoff(0); }, {{{7}, {"25 04 01 2A"}}}, kListedOnly, kNothing},
    {"front_led_control", [] { front_led_control(4); },
     {{{7}, {"25 04 04 2D"}},
      {{8}, {"AA 20 42 00 04 66", "DATA:: buf[0]= 0x0\nDATA:: buf[1]= 0x4\n"}}},
     kEveryKind, kNothing},
    {"front_led_control_low_byte", [] { front_led_control(0x1AB); },
     {{{7}, {"25 04 AB D4"}},
      {{8}, {"AA 20 42 00 AB C9", "DATA:: buf[0]= 0x0\nDATA:: buf[1]= 0xab\n"}}},
     kListedOnly, kNothing},
    {"mute_control", [] { mute_control(1); },
     {{{7}, {"26 04 01 2B"}}, {{8}, {"AA 20 42 09 01 6A"}}}, kEveryKind, kNothing},
    {"front_mute_control_1", [] { front_mute_control(1); }, {{{7}, {"26 04 02 2C"}}}, kEveryKind,
     kNothing},
    {"front_mute_control_0", [] { front_mute_control(0); }, {{{7}, {"26 04 01 2B"}}},
     kListedOnly, kNothing},
    {"front_mute_control_minus3", [] { front_mute_control(-3); }, {{{7}, {"26 04 02 2C"}}},
     kListedOnly, kNothing},
    // Display controls.
    {"display_clock", [] { display_clock(1); },
     {{{7}, {"24 0E 20 20 20 20 20 20 20 20 20 20 20 92 22 05 07 01 2F"}},
      {{8}, {"AA 20 42 10 01 73"}}},
     kEveryKind, kNothing},
    {"vfd_all_display", [] { vfd_all_display(1); },
     {{{7}, {"22 05 03 01 2B"}}, {{8}, {"AA 20 42 05 01 66"}}}, kEveryKind, kNothing},
    {"SSegment_all_display", [] { SSegment_all_display(1); }, {{{7}, {"22 05 03 01 2B"}}},
     kEveryKind, kNothing},
    {"vfd_onoff", [] { vfd_onoff(1); }, {{{7}, {"22 05 04 01 2C"}}}, kEveryKind, kNothing},
    {"vfd_brightness_control", [] { vfd_brightness_control(4); }, {{{7}, {"22 05 05 04 30"}}},
     kEveryKind, kNothing},
    {"vfd_cg_ram_save",
     [] {
       // Five different bytes, so a swapped or lost one shows in the frame. They also make the sum
       // overflow: 2A + 09 + 01 + 11 + 22 + 33 + 44 + 55 = 133 in hex, of which only 33 is sent.
       const unsigned char pattern[] = {0x11, 0x22, 0x33, 0x44, 0x55};
       vfd_cg_ram_save(1, pattern);
     },
     {{{7}, {"2A 09 01 11 22 33 44 55 33"}}}, kEveryKind, kNothing},
    {"fan_control_0", [] { fan_control(0); }, {{{7}, {"2B 04 01 30"}}}, kEveryKind, kNothing},
    {"fan_control_minus1", [] { fan_control(-1); }, {{{7}, {"2B 04 01 30"}}}, kListedOnly,
     kNothing},
    {"fan_control_1", [] { fan_control(1); }, {{{7}, {"2B 04 02 31"}}}, kListedOnly, kNothing},
    {"fan_control_5", [] { fan_control(5); }, {{{7}, {"2B 04 02 31"}}}, kListedOnly, kNothing},
    {"VYFront_version", [] { VYFront_version(); }, {}, kEveryKind,
     {"", "VYFront_version 3788\n", ""}},
};

// One row applied to one kind. The expectation is a copy, so a case does not depend on the table
// it was made from.
struct Case {
  // Built text such as "led_onoff_1_kind7", which is why this is a string and not a pointer as in
  // the row.
  std::string name;
  void (*op)();
  int kind;
  Expect expect;
};

// GoogleTest finds this by argument lookup and prints the name for a failing parameter. Without it
// the struct would be shown as raw bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// Turns each row into at most eight cases, one per kind. The set_red_led_on row gives eight: kinds
// 3 and 4 with the 14 frame, kind 7 with the 25 frame, and the other five with the refusal. The
// network_icon_0 row is kListedOnly and gives three, for kinds 1, 2 and 7.
std::vector<Case> expand(const std::vector<OpRow> &rows) {
  std::vector<Case> cases;
  for (const OpRow &row : rows) {
    for (int kind = 1; kind <= 8; ++kind) {
      // Start from the fallback, or from null when the row covers only its listed kinds. Null then
      // means that this kind gets no case.
      const Expect *expect = row.every_kind ? &row.rest : nullptr;
      // A listed kind overrides the fallback. There is no early exit, so if a kind were listed
      // twice in a row the later entry would win.
      for (const KindsExpect &listed : row.listed)
        for (int k : listed.kinds)
          if (k == kind) expect = &listed.expect;
      // The expectation is copied here, while the row it points into is still alive.
      if (expect != nullptr)
        cases.push_back(
            {std::string(row.name) + "_kind" + std::to_string(kind), row.op, kind, *expect});
    }
  }
  return cases;
}

// Needs no members: the parameter says which board to make and what to call.
class PanelOperation : public testing::TestWithParam<Case> {};

// Runs one call on a new board of the given kind. The indicator frames expect a single bit, such
// as 01 for the timer display, so a case depends on led_timer_packet being zero when it starts,
// whatever ran before.
TEST_P(PanelOperation, SendsItsFrameOnlyWhereTheKindTakesIt) {
  const Case &c = GetParam();
  Board board(c.kind);
  const Seen seen = board.run(c.op);
  // EXPECT and not ASSERT, so that a wrong frame still lets the two texts be compared and one
  // failure shows the whole picture.
  EXPECT_EQ(seen.frames, c.expect.frames);
  EXPECT_EQ(seen.out, c.expect.out);
  EXPECT_EQ(seen.err, c.expect.err);
}

// The name generator uses the name made by expand, so a single operation and kind can be picked
// with a test filter such as *led_onoff_1_kind7.
INSTANTIATE_TEST_SUITE_P(Table, PanelOperation, testing::ValuesIn(expand(kOps)),
                         [](const auto &info) { return info.param.name; });

// ---- led_timer_packet ----

TEST(LedTimerPacket, CarriesEveryIndicatorFromProgramStart) {
  // Kind 3 sends the timer display, the green LED and the red LED through this one packet, so the
  // bits can be seen adding up.
  Board board(3);
  // The packet begins as four zeros: its head and length bytes are not there until the first
  // operation has run. It is an ASSERT because the later steps mean nothing from another start.
  ASSERT_EQ(hex(Bytes(led_timer_packet, led_timer_packet + 4)), "00 00 00 00");
  struct Step {
    void (*op)();
    const char *frame;
  };
  // Order matters, because each frame includes the bits left by the steps before it. The third
  // byte goes 02, 03, 02, 06, 04, 00: green on, timer joins, timer leaves, red joins, green
  // leaves, red leaves. Rearranging the steps means working out every later frame again.
  const Step steps[] = {
      {set_green_led_on, "14 04 02 1A"},      {set_timer_display_on, "14 04 03 1B"},
      {set_timer_display_off, "14 04 02 1A"}, {set_red_led_on, "14 04 06 1E"},
      {set_green_led_off, "14 04 04 1C"},     {set_red_led_off, "14 04 00 18"},
  };
  // All steps run on the same board; a new one for each step would lose the bits that are being
  // followed.
  for (const Step &step : steps) {
    const Seen seen = board.run(step.op);
    EXPECT_EQ(seen.frames, step.frame);
    // The variable must hold the very frame that was sent, head, length and checksum included, not
    // just the indicator bits.
    EXPECT_EQ(hex(Bytes(led_timer_packet, led_timer_packet + 4)), step.frame);
    EXPECT_EQ(seen.err, "");
  }
}

// On kind 7 the red LED has a frame of its own, with 00 for on and 01 for off, while the green LED
// and the timer display still share the packet. The calls alternate to show that neither path
// disturbs the other.
TEST(LedTimerPacket, Kind7RedLedLeavesThePacketAlone) {
  Board board(7);
  EXPECT_EQ(board.run(set_green_led_on).frames, "14 04 02 1A");
  EXPECT_EQ(board.run(set_red_led_on).frames, "25 04 00 29");
  // Still 02 after the red LED was switched on: the red bit 04 was not merged in. If it were, the
  // next timer frame would read 07 and not 03.
  EXPECT_EQ(hex(Bytes(led_timer_packet, led_timer_packet + 4)), "14 04 02 1A");
  EXPECT_EQ(board.run(set_timer_display_on).frames, "14 04 03 1B");
  EXPECT_EQ(board.run(set_red_led_off).frames, "25 04 01 2A");
  // Switching the red LED off must not touch the packet either, so green and timer stay set as 03.
  EXPECT_EQ(hex(Bytes(led_timer_packet, led_timer_packet + 4)), "14 04 03 1B");
}

// The bit is recorded although the frame is refused, so the packet holds what was last asked for
// and not what the controller has accepted.
TEST(LedTimerPacket, Kind8RefusesButKeepsTheState) {
  Board board(8);
  const Seen seen = board.run(set_green_led_on);
  EXPECT_EQ(seen.frames, "");
  EXPECT_EQ(seen.err, kPlainRefused);
  // Only the indicator byte is looked at: 02 is the green LED's bit.
  EXPECT_EQ(led_timer_packet[2], 0x02);
}

// The caller learns nothing of a failed send here, and the red bit 04 is not rolled back. A later
// indicator call would therefore carry it along.
TEST(LedTimerPacket, FailedWriteIsNotReportedAndTheBitStays) {
  Board board(3);
  const Seen seen = board.run_closed(set_red_led_on);
  EXPECT_EQ(seen.err, "");
  EXPECT_EQ(led_timer_packet[2], 0x04);
}

// ---- failure reports ----

struct FailureCase {
  // Becomes the test name by itself, with no kind added, so an operation tested on two kinds needs
  // the kind in its name, as mute_control_kind7 and mute_control_kind8 have.
  const char *name;
  int kind;
  void (*op)();
  std::string out;
  // A string and not a pointer, because the expected text is put together by the helpers below and
  // may join several reports.
  std::string err;
};

// The same service as for Case: a failing parameter is printed by name.
void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

// The report of a failed plain frame. cannot_write("led_onoff", 3277) gives "F_led_onoff:3277 Can
// not write front device" and a newline. The number is part of the library's output, so it has to
// match exactly.
std::string cannot_write(const char *op, int number) {
  return "F_" + std::string(op) + ":" + std::to_string(number) + " Can not write front device\n";
}

// The counterpart for operations that send an AA frame on kind 8; only the wording after the
// number differs.
std::string fip_failed(const char *op, int number) {
  return "F_" + std::string(op) + ":" + std::to_string(number) + " fail to send fip message\n";
}

// One row per report. Where a call makes several, they are joined in the order they are printed,
// so the row also fixes the order of the steps: vfd_epg_time(0) reports four times and goes on
// after each failure.
const FailureCase kFailures[] =
    {
        {"set_red_led_on", 7, [] { set_red_led_on(); }, "", cannot_write("set_red_led_on", 1727)},
        {"set_red_led_off", 7, [] { set_red_led_off(); }, "",
         cannot_write("set_red_led_off", 1751)},
        {"network_icon", 7, [] { network_icon(1); }, "", cannot_write("network_icon", 2962)},
        {"action_icon_motion", 7, [] { action_icon(3); }, "", cannot_write("action_icon", 3015)},
        {"action_icon_switch", 7, [] { action_icon(6); }, "", cannot_write("action_icon", 3015)},
        // The blank text is tried and reported first; the clock still goes.
        {"display_clock_kind7", 7, [] { display_clock(1); }, "",
         cannot_write("set_display", 1050) + cannot_write("display_clock", 3048)},
        {"display_clock_kind8", 8, [] { display_clock(1); }, "", fip_failed("display_clock", 3065)},
        {"mute_control_kind7", 7, [] { mute_control(1); }, "", cannot_write("mute_control", 3082)},
        {"mute_control_kind8", 8, [] { mute_control(1); }, "", fip_failed("mute_control", 3099)},
        {"vfd_all_display_kind7", 7, [] { vfd_all_display(1); }, "",
         cannot_write("vfd_all_display", 3197)},
        {"vfd_all_display_kind8", 8, [] { vfd_all_display(1); }, "",
         fip_failed("vfd_all_display", 3214)},
        {"vfd_onoff", 7, [] { vfd_onoff(1); }, "", cannot_write("vfd_onoff", 3233)},
        {"SSegment_all_display", 7, [] { SSegment_all_display(1); }, "",
         cannot_write("SSegment_all_display", 3253)},
        {"led_onoff", 7, [] { led_onoff(1); }, "", cannot_write("led_onoff", 3277)},
        {"vfd_cg_ram_save", 7,
         [] {
  // The values don't matter here, since the report does not contain them; five are given, as in
  // the frame test above.
  const unsigned char pattern[] = {1, 2, 3, 4, 5};
  vfd_cg_ram_save(0, pattern);
         },
         "", cannot_write("vfd_cg_ram_save", 3300)},
        {"vfd_set_icon_speed", 7, [] { vfd_set_icon_speed(1); }, "",
         cannot_write("vfd_set_icon_speed", 3317)},
        {"front_led_control_kind7", 7, [] { front_led_control(2); }, "",
         cannot_write("front_led_control", 3410)},
        // The DATA lines come before the send, so they show even when it fails.
        {"front_led_control_kind8", 8, [] { front_led_control(2); },
         "DATA:: buf[0]= 0x0\nDATA:: buf[1]= 0x2\n", fip_failed("front_led_control", 3438)},
        {"front_mute_control", 7, [] { front_mute_control(1); }, "",
         cannot_write("front_mute_control", 3461)},
        {"vfd_motion_icon_enable", 7, [] { vfd_motion_icon_enable(1); }, "",
         cannot_write("vfd_motion_icon_enable", 3481)},
        {"vfd_set_icon_map", 7, [] { vfd_set_icon_map(1); }, "",
         cannot_write("vfd_set_icon_map", 3501)},
        {"vfd_set_motion_icon", 7, [] { vfd_set_motion_icon(1); }, "",
         cannot_write("vfd_set_motion_icon", 3520)},
        {"vfd_brightness_control", 7, [] { vfd_brightness_control(1); }, "",
         cannot_write("vfd_brightness_control", 3539)},
        {"fan_control", 7, [] { fan_control(1); }, "", cannot_write("fan_control", 3557)},
        {"vfd_motion_icon", 7, [] { vfd_motion_icon(1); }, "",
         cannot_write("vfd_motion_icon", 3576)},
        // vfd_epg_time has no number of its own: each step reports.
        {"vfd_epg_time", 7, [] { vfd_epg_time(0); }, "",
         cannot_write("vfd_motion_icon_enable", 3481) + cannot_write("vfd_set_icon_map", 3501) +
             cannot_write("vfd_set_motion_icon", 3520) + cannot_write("vfd_motion_icon", 3576)},
        // Indicator packets and group-6 icons report nothing themselves.
        {"set_green_led_on", 7, [] { set_green_led_on(); }, "", ""},
        {"set_timer_display_off", 3, [] { set_timer_display_off(); }, "", ""},
        {"network_icon_group6", 1, [] { network_icon(1); }, "", ""},
        {"action_icon_group6", 8, [] { action_icon(3); }, "", ""},
};

// Separate from PanelOperation because its parameter is of another type and its calls go through
// run_closed.
class PanelFailure : public testing::TestWithParam<FailureCase> {};

// Both streams are compared whole, so an extra or missing report fails as well as a wrong number.
// Rows with an empty text prove that the operation stays silent.
TEST_P(PanelFailure, ReportsItsNumber) {
  const FailureCase &c = GetParam();
  Board board(c.kind);
  const Seen seen = board.run_closed(c.op);
  EXPECT_EQ(seen.out, c.out);
  EXPECT_EQ(seen.err, c.err);
}

// The names come from string literals, so they are turned into strings for GoogleTest.
INSTANTIATE_TEST_SUITE_P(Closed, PanelFailure, testing::ValuesIn(kFailures),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
