// The four key frame parsers over gKbdBuf: heads, checksums, actions,
// messages, and the scanning discipline they share.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "capture.h"
#include "front/reset.h"
#include "keys/keys.h"
#include "link/link.h"
#include "marker_dir.h"
#include "pty_peer.h"

namespace {

// The parsers write 0 for a remote key and 1 for a front key, so -1 can only mean that no key
// frame set it.
constexpr int kUnchanged = -1;

// Identity and device reports among the frames make their marker files here.
const MarkerDir markers;  // bSetFrontKey before a case: shows whether it was written

// The parser-visible state, so cases compare it whole.
struct State {
  // Unconsumed bytes as hex, so a row can state exactly where the parser stopped.
  std::string held;
  // The last code posted, which stays readable here even when the event itself is of another type.
  int pending;
  int ready;
  int event;
  // The value of bSetFrontKey, or kUnchanged when the parser did not write it.
  int front;
  bool operator==(const State &) const = default;
};

// Used by GoogleTest when two states differ. The event is printed in hex, as the tables write it,
// and the stream is set back to decimal so that the following number is not printed in hex too.
std::ostream &operator<<(std::ostream &os, const State &s) {
  return os << "{held \"" << s.held << "\", pending " << s.pending << ", ready " << s.ready
            << ", event 0x" << std::hex << s.event << std::dec << ", front " << s.front << "}";
}

// Cases that loop over boards start each on a fresh process's state.
void reset_state() {
  // The reset comes first because it sets bSetFrontKey to 0, which would wipe out the marker and
  // look like a remote key.
  reset_front_state();
  bSetFrontKey = kUnchanged;
}

// A board as init_front records it, without a device: the least frame
// length comes from the board table.
void board(int model, int stb) {
  // choose_board must come before init_keys, which picks the map by the model and kind recorded
  // there.
  StdCapture quiet;  // front model 3 and kind 4's missing key map say so
  choose_board(model, stb);
  init_keys();
}

// Adds bytes behind those already held, as a further read would, without running a parser.
void append(const Bytes &bytes) {
  // Keeps the copy inside gKbdBuf; filling it to the last byte is allowed. A failed ASSERT leaves
  // only this function, so the caller carries on with the buffer as it was.
  ASSERT_LE(gKbdLen + static_cast<int>(bytes.size()), kRecvBufSize);
  // An empty vector may give a null pointer, which memcpy must not be handed even for a length of
  // zero.
  if (bytes.empty()) return;
  std::memcpy(gKbdBuf + gKbdLen, bytes.data(), bytes.size());
  gKbdLen += static_cast<int32_t>(bytes.size());
}

// Only the first gKbdLen bytes; what lies behind them in the buffer is leftover and not part of
// the state.
std::string held() { return hex(Bytes(gKbdBuf, gKbdBuf + gKbdLen)); }

State state() { return {held(), pending_key, key_ready, key_event, bSetFrontKey}; }

struct Parsed {
  std::string out, err;
};

// Appends the bytes and runs the dispatcher once. Bytes kept from an earlier call stay in front,
// which is how the tests deliver a frame in pieces. The capture covers the parser alone.
Parsed parse(const std::string &bytes) {
  append(unhex(bytes));
  StdCapture cap;
  process_kbdbuf();
  return {cap.out(), cap.err()};
}

// The message for one dropped byte. The parser prints lower-case hex, so the argument has to be
// "0a" and not "0A" as in the input.
std::string unknown(const char *byte) {
  return std::string("??? unknown header(0x") + byte + ") type. skip one byte\n";
}

// ---- One buffer, one call ----

struct ParseCase {
  const char *name;
  int model, stb;
  const char *input;
  State expect;
  // Joined from several messages in the order they are printed, one for each byte that was
  // skipped.
  std::string err;
  std::string out = "";
  // Put into pending_key before the call. A value that is still there afterwards shows that a
  // release or an ignored report left the code alone.
  int pending_before = 0;
};

// The table lives in a function and is built on first use; being static, it outlives the reference
// that is handed out.
const std::vector<ParseCase> &parse_cases() {
  // Inputs carry real checksums unless the row is about a wrong one. Kinds 3, 4 and 7 sum: 11 + 05
  // + 01 + 0A = 21. Kinds 1, 2 and 8 XOR the bytes after AA: DF ^ E1 ^ 15 = 2B. A bad checksum
  // costs only the head byte, so in Stb7ChecksumErrorThenResync 11 goes first, then 05, 01, 0A and
  // 22 go one by one as unknown, and the good frame behind them is found.
  static const std::vector<ParseCase> cases = {
      // Kind 7 (minimum 4 bytes).
      {"Stb7RemotePress", 1, 7, "11 05 01 0A 21", {"", 10, 1, 0x01, 0}, ""},
      {"Stb7FrontPress", 1, 7, "11 05 02 0A 22", {"", 10, 1, 0x02, 1}, ""},
      {"Stb7FrontReleaseKeepsCode", 1, 7, "11 05 12 0A 32", {"", 33, 1, 0xF2, 1}, "", "", 33},
      {"Stb7RemoteRelease", 1, 7, "11 05 11 0A 31", {"", 33, 1, 0xF1, 0}, "", "", 33},
      {"Stb7OtherSourceIgnored", 1, 7, "11 05 03 0A 23", {"", 0, 0, 0, kUnchanged}, ""},
      {"Stb7ChecksumErrorThenResync",
       1,
       7,
       "11 05 01 0A 22 10 04 FA 0E",
       {"", 0, 0, 0, kUnchanged},
       "checksum error\n" + unknown("05") + unknown("01") + unknown("0a") + unknown("22")},
      {"Stb7AckRemovedSilently", 1, 7, "10 04 FA 0E", {"", 0, 0, 0, kUnchanged}, ""},
      {"Stb7SleepReport", 1, 7, "12 04 A4 BA", {"", 56, 1, 0x01, kUnchanged}, "", "Sleep Mode\n"},
      {"Stb7NormalReport", 1, 7, "12 04 A3 B9", {"", 57, 1, 0x01, kUnchanged}, "", "Normal Mode\n"},
      // No phantom key: another mode byte posts nothing, not the last code again.
      {"Stb7OtherModePostsNothing", 1, 7, "12 04 00 16", {"", 9, 0, 0, kUnchanged}, "", "", 9},
      // The mode report acts on sight, before its checksum fails; only its first byte goes.
      {"Stb7StatusHeadActsBeforeChecksum",
       1,
       7,
       "12 04 A4 00",
       {"04 A4 00", 56, 1, 0x01, kUnchanged},
       "checksum error\n",
       "Sleep Mode\n"},
      {"Stb7KeyHeadWithWrongLengthIsUnknown",
       1,
       7,
       "11 04 01 16",
       {"04 01 16", 0, 0, 0, kUnchanged},
       unknown("11")},
      // Replies are heard wherever a read begins.
      {"Stb7IdentityReported",
       1,
       7,
       "11 05 01 0A 21 13 05 21 07 40",
       {"", 10, 1, 0x01, 0},
       "",
       "PCB Version : 0x21\nMicom Version : 0x7\n"},
      {"Stb7DeviceReportReported",
       1,
       7,
       "14 04 05 1D",
       {"", 0, 0, 0, kUnchanged},
       "",
       "HDD Detected\nSCART Detected\n"},
      {"Stb7AckStatusReported", 1, 7, "10 04 FB 0F", {"", 0, 0, 0, kUnchanged}, "Command Fail\n"},
      {"Stb7ReplyWithBadChecksumIsNoise",
       1,
       7,
       "14 04 05 00",
       {"04 05 00", 0, 0, 0, kUnchanged},
       "checksum error\n"},
      {"Stb7Model2Release", 2, 7, "11 05 00 80 96", {"", 0, 1, 0xF1, 0}, ""},
      {"Stb7Model3KeyRemovedQuietly", 3, 7, "11 05 01 0A 21", {"", 0, 0, 0, kUnchanged}, ""},
      {"Stb7TwoFramesLastKeyPending",
       1,
       7,
       "11 05 01 0A 21 11 05 01 0B 22",
       {"", 11, 1, 0x01, 0},
       ""},

      // Kinds 3 and 4 (minimum 5 bytes with model 1).
      // A plain controller's 4-byte replies are looked at once 4 bytes are held.
      {"Stb34LoneAckTakenAtOnce", 1, 3, "10 04 FA 0E", {"", 0, 0, 0, kUnchanged}, ""},
      {"Stb34LoneModeReport",
       1,
       3,
       "12 04 A4 BA",
       {"", 56, 1, 0x01, kUnchanged},
       "",
       "Sleep Mode\n"},
      {"Stb34ModeByteInAKeyFrameIsAKey", 1, 3, "12 05 A3 0A C4", {"", 0, 0, 0, kUnchanged}, ""},
      {"Stb34AckRemovedOnFifthByte", 1, 3, "10 04 FA 0E 12", {"12", 0, 0, 0, kUnchanged}, ""},
      {"Stb34UnsummedLengthNeedsZero", 1, 3, "12 06 01 05 00 00", {"", 5, 1, 0x01, 0}, ""},
      {"Stb34UnsummedLengthNonZeroRejected",
       1,
       3,
       "12 06 01 05 00 1E",
       {"05 00 1E", 0, 0, 0, kUnchanged},
       "checksum error\n" + unknown("06") + unknown("01")},
      {"Stb34KeyShorterThanMinimumIsUnknown",
       1,
       3,
       "12 04 01 05 1C",
       {"01 05 1C", 0, 0, 0, kUnchanged},
       unknown("12") + unknown("04")},
      {"Stb34SevenByteFrameSummed", 1, 3, "12 07 01 05 00 00 1F", {"", 5, 1, 0x01, 0}, ""},
      {"Stb34FrontPressThroughMap", 1, 3, "12 05 02 0A 23", {"", 68, 1, 0x02, 1}, ""},
      {"Stb34ReleaseMakesNoEvent", 1, 3, "12 05 11 0A 32", {"", 7, 0, 0xF1, 0}, "", "", 7},
      {"Stb34OtherSourceIgnored", 1, 3, "12 05 03 0A 24", {"", 0, 0, 0, kUnchanged}, ""},
      {"Stb4HasNoMap", 1, 4, "12 05 01 05 1D", {"", 254, 1, 0x01, 0}, ""},
      // A length the buffer can never hold is dropped like an unknown head.
      {"Stb34LengthBeyondBufferIsUnknown",
       1,
       3,
       "12 40 01 05 00",
       {"01 05 00", 0, 0, 0, kUnchanged},
       unknown("12") + unknown("40")},
      {"Stb34Model2Press", 2, 3, "12 06 00 00 38 00", {"", 26, 1, 0x01, 0}, ""},
      {"Stb34Model2Release", 2, 3, "12 06 00 80 38 00", {"", 0, 0, 0xF1, 0}, ""},
      {"Stb34Model2OtherActionStillRemote", 2, 3, "12 06 00 40 38 00", {"", 0, 0, 0, 0}, ""},
      {"Stb34UnknownModel",
       3,
       3,
       "12 05 01 05 1D",
       {"", 0, 0, 0, kUnchanged},
       "Unknown front model\n"},
      {"Stb34OtherPowerReportPostsPendingAgain",
       1,
       3,
       "13 04 00 17 10",
       {"10", 5, 1, 0x01, kUnchanged},
       "",
       "",
       5},
      {"Stb34KindThreeUsesNoSkipBytes",
       1,
       3,
       "06 12 05 01 05 1D",
       {"", 5, 1, 0x01, 0},
       unknown("06")},

      // Kinds 1 and 2 (XOR over bytes 1 on).
      {"Zb70Press", 1, 1, "AA DF E1 15 2B", {"", 23, 1, 0x01, 0}, ""},
      {"Zb70TwoCodesLastPending", 1, 2, "AA DF E2 15 16 3E", {"", 35, 1, 0x01, 0}, ""},
      {"Zb70CodeAbove40Ignored", 1, 1, "AA DF E1 29 17", {"", 0, 0, 0, kUnchanged}, ""},
      {"Zb70ReleaseMarkerOnlyEvent", 1, 1, "AA DF E1 00 3E", {"", 0, 0, 0xF1, 0}, ""},
      {"Zb70SkipBytesSilent", 1, 1, "06 15 6E AA DF E1 15 2B", {"", 23, 1, 0x01, 0}, ""},
      {"Zb70UnknownHeadsPrefixed",
       1,
       1,
       "AA 00 01 02 03 04",
       {"01 02 03 04", 0, 0, 0, kUnchanged},
       "F_process_kbdbuf_zb70:2038 " + unknown("aa") + "F_process_kbdbuf_zb70:2038 " +
           unknown("00")},
      {"Zb70ChecksumError",
       1,
       1,
       "AA DF E1 15 2C",
       {"DF E1 15 2C", 0, 0, 0, kUnchanged},
       "F_process_kbdbuf_zb70:2061 checksum error\n"},
      {"Zb70RebootRemovedWhole",
       1,
       1,
       "AA DF D0 0F AA DF E1 15 2B",
       {"", 23, 1, 0x01, 0},
       "F_process_kbdbuf_zb70:2020 Do not support reboot command\n"},
      {"Zb70OtherTypeRemovedWhole",
       1,
       2,
       "AA DF 61 03 BD AA DF E1 15 2B",
       {"", 23, 1, 0x01, 0},
       ""},

      // Kind 8.
      {"Zb40RemotePress", 1, 8, "AA DF E2 01 05 39", {"", 5, 1, 0x01, 0}, ""},
      {"Zb40FrontPress", 1, 8, "AA DF E2 02 05 3A", {"", 5, 1, 0x02, 1}, ""},
      {"Zb40ReleaseOfRawZeroAtLoad", 1, 8, "AA DF E2 01 FF C3", {"", 9, 1, 0xF1, 0}, "", "", 9},
      {"Zb40OverRange",
       1,
       8,
       "AA DF E2 01 90 AC",
       {"", 0, 0, 0, 0},
       "",
       "==dqor  err: gKbdBuf[3] is over the MAX\n"},
      {"Zb40OtherSourceIgnored", 1, 8, "AA DF E2 03 05 3B", {"", 0, 0, 0, kUnchanged}, ""},
      {"Zb40Model2KeyRemovedQuietly", 2, 8, "AA DF E2 01 05 39", {"", 0, 0, 0, kUnchanged}, ""},
      {"Zb40SleepStatus", 1, 8, "AA DF A1 A4 DA", {"", 56, 1, 0x01, kUnchanged}, ""},
      {"Zb40NormalStatus", 1, 8, "AA DF A1 A3 DD", {"", 57, 1, 0x01, kUnchanged}, ""},
      {"Zb40StatusHeadActsBeforeChecksum",
       1,
       8,
       "AA DF A1 A4 00",
       {"DF A1 A4 00", 56, 0, 0, kUnchanged},
       "F_process_kbdbuf_zb40:2576 checksum error\n"},
      {"Zb40UnknownHeadUnprefixed",
       1,
       8,
       "12 AA DF E2 01 05 39",
       {"", 5, 1, 0x01, 0},
       unknown("12")},
      {"Zb40SkipBytesSilent", 1, 8, "06 15 6E AA DF E2 01 05 39", {"", 5, 1, 0x01, 0}, ""},
      {"Zb40OtherTypeRemovedWhole",
       1,
       8,
       "AA DF 61 03 BD AA DF E2 01 05 39",
       {"", 5, 1, 0x01, 0},
       ""},
      {"Zb40KeyFrameWithoutKeyByte", 1, 8, "AA DF E1 01 3F 06", {"06", 0, 0, 0, kUnchanged}, ""},
  };
  return cases;
}

// Holds nothing: the parser's state is global and is reset at the start of each case.
class ParseTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, OneCall) {
  const ParseCase &c = GetParam();
  reset_state();
  board(c.model, c.stb);
  // Set after the reset, which would put it back to 0.
  pending_key = static_cast<uint8_t>(c.pending_before);
  const Parsed p = parse(c.input);
  // Compared as a whole, so a side effect in a field the row is not about also fails.
  EXPECT_EQ(state(), c.expect);
  EXPECT_EQ(p.err, c.err);
  EXPECT_EQ(p.out, c.out);
}

INSTANTIATE_TEST_SUITE_P(Parsers, ParseTable, testing::ValuesIn(parse_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Frames that arrive in pieces ----

struct SplitCase {
  const char *name;
  int model, stb;
  const char *frame;
  // The code expected from take_pending_key. The EEPROM row uses 254, which is kNoKey: its frame
  // is consumed without giving a key.
  int key;
  // 0 means that no second event is expected, so key 0 can't be tested as a second key.
  int second_key = 0;  // a row of two codes gives two events
};

class SplitFrames : public testing::TestWithParam<SplitCase> {};

// Cuts the frame at each inner position; a frame of five bytes is tried four times, with one to
// four bytes in the first part.
TEST_P(SplitFrames, CompletedByALaterRead) {
  const SplitCase &c = GetParam();
  const Bytes frame = unhex(c.frame);
  for (size_t cut = 1; cut < frame.size(); ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut));
    // Each cut needs a fresh state, or the key posted for the cut before would still be seen.
    reset_state();
    board(c.model, c.stb);
    const Bytes first(frame.begin(), frame.begin() + static_cast<long>(cut));
    const Parsed p1 = parse(hex(first));
    // An incomplete frame must be kept whole. Dropping its first byte would make the rest
    // unreadable when it arrives.
    EXPECT_EQ(held(), hex(first));
    EXPECT_EQ(key_ready, 0);
    const Parsed p2 = parse(hex(Bytes(frame.begin() + static_cast<long>(cut), frame.end())));
    EXPECT_EQ(held(), "");
    EXPECT_EQ(take_pending_key(), c.key);
    if (c.second_key != 0) {
      EXPECT_EQ(take_pending_key(), c.second_key);
    }
    // The queue must then be empty: completing the frame must not deliver its key twice.
    EXPECT_EQ(take_pending_key(), kNoKey);
    // Nothing is printed for either part, so a partial frame was not taken for noise or for a
    // checksum error.
    EXPECT_EQ(p1.err + p2.err + p1.out + p2.out, "");
  }
}

// One frame for each of the four parsers, plus the longest one, the EEPROM reply of eleven bytes.
// The row with type byte E2 on kind 1 carries two codes, 15 and 16, and so names two keys.
INSTANTIATE_TEST_SUITE_P(Parsers, SplitFrames,
                         testing::Values(SplitCase{"Stb7", 1, 7, "11 05 01 0A 21", 10},
                                         SplitCase{"Stb34", 1, 3, "12 06 01 05 00 00", 5},
                                         SplitCase{"Zb70", 1, 1, "AA DF E2 15 16 3E", 23, 35},
                                         SplitCase{"Zb40", 1, 8, "AA DF E2 01 05 39", 5},
                                         SplitCase{"Zb40Eeprom", 1, 8,
                                                   "AA DF 87 00 11 22 33 44 55 66 2F", 254}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Kind 8: one key's press and release ----

TEST(Zb40, PressReleaseAndOverRangeSequence) {
  // The state is reset once only. The steps build on each other, since what a release does depends
  // on the press before it.
  reset_state();
  board(1, 8);
  struct Step {
    const char *frame;
    // 254 when the frame queues nothing.
    int take;  // what MainGetKey would take next
    int event;
    // backup_key keeps the code of the last press, and end_flag tells whether its release has been
    // seen.
    int backup, end;
    std::string out;
  };
  // A release carries the inverted code: FF - 05 = FA, and FF - 07 = F8. 90 is accepted as
  // neither, so it is reported and changes nothing. After a press end_flag is 0, and the first
  // release sets it to 1; a second release with the flag already set is dropped, while a press is
  // always queued in these steps.
  const Step steps[] = {
      {"AA DF E2 01 05 39", 5, 0x01, 5, 0, ""},
      {"AA DF E2 01 FA C6", 5, 0xF1, 5, 1, ""},
      {"AA DF E2 01 FA C6", 254, 0xF1, 5, 1, ""},  // the repeated release is dropped
      {"AA DF E2 01 90 AC", 254, 0xF1, 5, 1, "==dqor  err: gKbdBuf[3] is over the MAX\n"},
      {"AA DF E2 01 05 39", 5, 0x01, 5, 0, ""},  // a held key repeats its press
      {"AA DF E2 01 05 39", 5, 0x01, 5, 0, ""},
      {"AA DF E2 02 07 38", 7, 0x02, 7, 0, ""},
      {"AA DF E2 02 F8 C7", 7, 0xF2, 7, 1, ""},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.frame);
    const Parsed p = parse(s.frame);
    EXPECT_EQ(held(), "");
    EXPECT_EQ(take_pending_key(), s.take);
    // Taking the key does not clear key_event, so after a dropped frame it still shows the event
    // before it.
    EXPECT_EQ(key_event, s.event);
    EXPECT_EQ(backup_key, s.backup);
    EXPECT_EQ(end_flag, s.end);
    EXPECT_EQ(p.out, s.out);
    EXPECT_EQ(p.err, "");
  }
}

// ---- Kind 8: the EEPROM read reply ----

TEST(Zb40, EepromReplyFillsData) {
  // In type byte 87 the low digit 7 counts the bytes that follow it before the checksum: one
  // address byte, 00, and six data bytes. Only the data is copied to eeprom_data.
  reset_state();
  board(1, 8);
  const Parsed p = parse("AA DF 87 00 11 22 33 44 55 66 2F AA DF E2 01 05 39");
  EXPECT_EQ(eeprom_ready, 1);
  EXPECT_EQ(hex(Bytes(eeprom_data, eeprom_data + 6)), "11 22 33 44 55 66");
  // If the reply's length were misjudged, the key frame behind it would be cut into or skipped.
  EXPECT_EQ(take_pending_key(), 5);  // the key behind the reply still arrives
  EXPECT_EQ(p.err, "");
}

TEST(Zb40, EepromReplyTooShortForAnAddressIsRemovedWithoutEffect) {
  reset_state();
  board(1, 8);
  // A good reply first, so that eeprom_data has known contents that must survive.
  parse("AA DF 87 00 11 22 33 44 55 66 2F");
  // Cleared by hand; left at 1 from the first reply, it could not show whether the short one sets
  // it.
  eeprom_ready = 0;
  // Type 86 has room for the address and five data bytes only. Its checksum F8 is right, so the
  // frame is turned down for its length and still removed whole.
  const Parsed p = parse("AA DF 86 00 A1 A2 A3 A4 A5 F8");
  EXPECT_EQ(held(), "");
  EXPECT_EQ(eeprom_ready, 0);
  EXPECT_EQ(hex(Bytes(eeprom_data, eeprom_data + 6)), "11 22 33 44 55 66");
  EXPECT_EQ(p.err, "");
}

// Model 2 ignores the key frames of kind 8, but the EEPROM reply does not depend on the model.
TEST(Zb40, EepromReplyModel2AlsoTaken) {
  reset_state();
  board(2, 8);
  parse("AA DF 87 00 01 02 03 04 05 06 5F");
  EXPECT_EQ(eeprom_ready, 1);
  EXPECT_EQ(hex(Bytes(eeprom_data, eeprom_data + 6)), "01 02 03 04 05 06");
}

// ---- Dispatch ----

class Unsupported : public testing::TestWithParam<int> {};

// For a kind without a parser the bytes stay in the buffer and one message is printed. The input
// is a good kind 7 frame, so it is the kind and not the content that stops it.
TEST_P(Unsupported, KindLeavesBufferAlone) {
  reset_state();
  board(1, GetParam());
  const Parsed p = parse("11 05 01 0A 21");
  EXPECT_EQ(held(), "11 05 01 0A 21");
  EXPECT_EQ(p.err,
            "F_process_kbdbuf:2702 Can not support stb " + std::to_string(GetParam()) + "\n");
  EXPECT_EQ(key_ready, 0);
}

// Kinds 5 and 6 do have key maps, yet their keys don't come through this buffer, so the dispatcher
// refuses them just like 0 and 9.
INSTANTIATE_TEST_SUITE_P(Parsers, Unsupported, testing::Values(0, 5, 6, 9),
                         [](const auto &info) { return "Stb" + std::to_string(info.param); });

// The kind is stored as 200 but printed as 200 - 256 = -56, as init_keys does in its own message.
TEST(Dispatch, KindReadAsSignedByte) {
  reset_state();
  board(1, 200);
  const Parsed p = parse("11 05 01 0A 21");
  EXPECT_EQ(p.err, "F_process_kbdbuf:2702 Can not support stb -56\n");
}

// ---- Codes that the kinds-1/2 table turns into commands ----

TEST(Zb70, SleepEntryPutsTheBoxToSleep) {
  reset_state();
  board(1, 1);
  // Must follow board, which rebuilds the map and would overwrite the entry.
  keys[5] = kSleepRequest;  // the map is public: an application may do this
  const Parsed p = parse("AA DF E1 05 3B");
  EXPECT_EQ(is_sleeping, 1);
  // The code is also delivered as a key, so the application hears of the request as well.
  EXPECT_EQ(take_pending_key(), kSleepRequest);
  // The frame counts as a remote key: 0 was written over the marker.
  EXPECT_EQ(bSetFrontKey, 0);
  // Kind 1 takes no plain frame: the writer refuses it and says so.
  EXPECT_EQ(p.err,
            "F_set_sleep_mode:1629 Go sleeping...zzzZZZ\n"
            "F_frontdev_write:690 This stb is not support\n");
}

// ---- Status frames that drive the power operations, over a real line ----

struct PowerCase {
  const char *name;
  int model, stb;
  const char *input;
  // The exact bytes expected on the line, with nothing before or after them.
  const char *sent;  // what reaches the controller
  std::string err;
  // What the parser leaves behind. Several kind 3 rows end in an extra 00 that fills the buffer up
  // to the five bytes this board needs, and it stays there.
  const char *held;
  int take;
};

class PowerReports : public testing::TestWithParam<PowerCase> {};

// The start-up's frames are all in the peer's log once a byte written after
// them has arrived: the pty keeps the order of what is written to it.
void wait_for_startup_frames(PtyPeer &peer) {
  // Four bytes used as an end mark; when they have arrived, what was written before them has
  // arrived too.
  const Bytes fence = unhex("FE ED FA CE");
  // Written straight to the descriptor, so that the library's own writer can neither refuse nor
  // change them.
  ASSERT_EQ(write(front_fd, fence.data(), fence.size()), static_cast<ssize_t>(fence.size()));
  // A limit on the wait, taken from the steady clock so that a change of the system time can't
  // shorten or extend it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!hex(peer.received()).ends_with(hex(fence))) {
    // Gives up with the bytes received so far in the message. It leaves only this helper, not the
    // test that called it.
    ASSERT_LT(std::chrono::steady_clock::now(), until)
        << "start-up frames: " << hex(peer.received());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Runs a real start-up against a pseudo terminal, then feeds a status frame straight into the
// buffer and looks at what the controller's side receives.
TEST_P(PowerReports, ReachTheController) {
  const PowerCase &c = GetParam();
  reset_state();
  PtyPeer peer;
  {
    // The start-up's own messages are swallowed here and play no part in the row's expected text.
    StdCapture quiet;
    init_front(c.model, c.stb, 1);
  }
  // Without this wait, late start-up bytes could arrive after the log is cleared and be taken for
  // the answer.
  wait_for_startup_frames(peer);
  peer.clear();
  // Anything posted during the start-up must not be what take_pending_key returns at the end.
  clear_key_events();
  const Parsed p = parse(c.input);
  // Waits for as many bytes as are expected, because they cross the pty asynchronously; their
  // values are compared next.
  ASSERT_TRUE(peer.wait_received(unhex(c.sent).size()));
  EXPECT_EQ(hex(peer.received()), c.sent);
  EXPECT_EQ(p.err, c.err);
  EXPECT_EQ(held(), c.held);
  EXPECT_EQ(take_pending_key(), c.take);
}

// In the first row the sum is 13 + 04 + AA = C1, but C2 is sent: the box still goes to sleep,
// since the report acts before its checksum is looked at, and only the byte 13 is removed. The
// answers are checked in full too: 10 + 04 + 85 = 99 for sleep, and for power off 10 + 04 + 40 =
// 54, or 20 ^ 01 ^ 40 = 61 on kind 8.
INSTANTIATE_TEST_SUITE_P(
    Parsers, PowerReports,
    testing::Values(PowerCase{"Stb34SleepDespiteBadChecksum", 2, 3, "13 04 AA C2", "10 04 85 99",
                              "F_set_sleep_mode:1629 Go sleeping...zzzZZZ\nchecksum error\n",
                              "04 AA C2", 48},
                    PowerCase{"Stb34SleepPostsItsCode", 1, 3, "13 04 AA C1 00", "10 04 85 99",
                              "F_set_sleep_mode:1629 Go sleeping...zzzZZZ\n", "00", 48},
                    PowerCase{"Stb34PowerOff", 1, 3, "13 04 CC E3 00", "10 04 40 54", "", "00", 0},
                    // A report that posts nothing leaves the key queued before it alone.
                    PowerCase{"Stb34PowerOffBehindAKey", 1, 3, "12 05 01 0A 22 13 04 CC E3 00",
                              "10 04 40 54", "", "00", 68},
                    // The power-off request posts no key of its own.
                    PowerCase{"Stb7PowerOff", 1, 7, "12 04 CC E2", "10 04 40 54", "", "", kNoKey},
                    PowerCase{"Zb40PowerOff", 1, 8, "AA DF A1 CC B2", "AA 20 01 40 61", "", "", 0}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- No input blocks the buffer or reaches past what it holds ----

struct Outcome {
  // Everything these parsers are seen to change, texts included, so that two runs can be compared
  // with one test.
  State state;
  int backup, end, eeprom;
  std::string eeprom_bytes, out, err;
  bool operator==(const Outcome &) const = default;
};

// Runs one input with the unused rest of the buffer filled with a chosen value. If a parser looks
// past gKbdLen, the result can depend on that value.
Outcome run_with_tail(int model, int stb, const Bytes &input, uint8_t tail) {
  reset_state();
  board(model, stb);
  // The whole buffer is filled before the input is added. The reset has set gKbdLen to 0, so the
  // input then covers the front and the tail value stays behind it.
  std::memset(gKbdBuf, tail, sizeof gKbdBuf);
  append(input);
  StdCapture cap;
  process_kbdbuf();
  const std::string out = cap.out(), err = cap.err();
  return {state(), backup_key, end_flag, eeprom_ready, hex(Bytes(eeprom_data, eeprom_data + 6)),
          out,     err};
}

// Bytes that make heads likely, so that the random buffers exercise frames.
Bytes random_input(std::mt19937 &rng) {
  // Head bytes, type bytes and short lengths from the four protocols. With purely random bytes few
  // buffers would get beyond the unknown-head path.
  static constexpr uint8_t kAlphabet[] = {0xAA, 0xDF, 0xE1, 0xE2, 0xEF, 0x87, 0x8F, 0xA1,
                                          0xD0, 0x10, 0x11, 0x12, 0x13, 0x04, 0x05, 0x06,
                                          0x07, 0x1F, 0x20, 0x21, 0x00, 0xFF};
  // Both ends are included, so an empty and a completely full buffer can occur.
  Bytes out(std::uniform_int_distribution<size_t>(0, kRecvBufSize)(rng));
  for (uint8_t &b : out) {
    // One byte in four is fully random and the rest come from the alphabet, which mixes
    // near-frames with noise.
    b = rng() % 4 == 0 ? static_cast<uint8_t>(rng()) : kAlphabet[rng() % std::size(kAlphabet)];
  }
  return out;
}

TEST(AnyInput, NeverBlocksAndNeverReadsPastHeldBytes) {
  // A fixed seed, so that a failing input comes up again on the next run.
  std::mt19937 rng(20261216);
  // Covers all four parsers, and both models where the model changes how key frames are read.
  const int boards[][2] = {{1, 1}, {1, 3}, {2, 3}, {1, 7}, {2, 7}, {1, 8}, {2, 8}};
  for (const auto &b : boards) {
    for (int i = 0; i < 100; ++i) {
      // Drawn once and used for both runs; drawing again would compare two different inputs.
      const Bytes input = random_input(rng);
      SCOPED_TRACE("model " + std::to_string(b[0]) + " stb " + std::to_string(b[1]) + ": " +
                   hex(input));
      const Outcome zeros = run_with_tail(b[0], b[1], input, 0x00);
      const Outcome ones = run_with_tail(b[0], b[1], input, 0xFF);
      // Equal results for a tail of 00 and of FF mean that the bytes behind the input had no
      // influence.
      ASSERT_EQ(zeros, ones);
      // At least one place must be free afterwards, or the next read could add nothing and the
      // keys would stop for good.
      ASSERT_LT(gKbdLen, kRecvBufSize);
    }
  }
}

// The worst case for the rule above: the buffer is full and its head announces a frame that may
// never be complete. All 256 values are tried as the length or type byte.
TEST(AnyInput, FullBufferAlwaysMakesProgress) {
  const int boards[][2] = {{1, 1}, {1, 3}, {2, 3}, {1, 7}, {1, 8}};
  for (const auto &b : boards) {
    for (int fill = 0; fill < 256; ++fill) {
      SCOPED_TRACE("stb " + std::to_string(b[1]) + " fill " + std::to_string(fill));
      reset_state();
      board(b[0], b[1]);
      // A head with the largest length byte, padded with one value.
      Bytes input(kRecvBufSize, static_cast<uint8_t>(fill));
      // Kinds 1 and 8 start frames with AA DF and read the third byte, here the fill, as the type.
      // The others start with 12 and read the second byte as the length, so fill FF claims 255
      // bytes.
      input[0] = b[1] == 1 || b[1] == 8 ? 0xAA : 0x12;
      input[1] = b[1] == 1 || b[1] == 8 ? 0xDF : static_cast<uint8_t>(fill);
      append(input);
      StdCapture quiet;
      process_kbdbuf();
      // Stopped before the check, so that a failure message is not swallowed by the capture.
      quiet.stop();
      ASSERT_LT(gKbdLen, kRecvBufSize);
    }
  }
}

}  // namespace
