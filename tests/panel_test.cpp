// Text on the display: the four encodings, the bracketed text and channel
// numbers, as exact frames on the line and exact console lines.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>

#include "panel/segment_font.h"
#include "panel_helpers.h"

using panel_test::Board;
using panel_test::Seen;

namespace {

// Ten characters, one short of the eleven positions of kinds 1, 2 and 7: enough to show the
// padding or centring, too few for kind 7 to add its long-text frame.
constexpr char kVfdTest[] = "-VFD TEST-";
// Fifteen characters, more than any display here has positions, so each kind has to cut it, and
// kind 7 has to add the long-text frame.
constexpr char kPattern[] = "012345678901234";

// A blank position is 0xff in the segment encoding, so this is what kind 8 prints for an empty
// text. The failure table expects the same lines, because they are printed even when the write
// then fails.
const std::string kDarkLines =
    "DATA:: buf[0]= 0xff\nDATA:: buf[1]= 0xff\nDATA:: buf[2]= 0xff\n"
    "DATA:: buf[3]= 0xff\nDATA:: buf[4]= 0xff\n";

// One text on one kind. frames is the hex text of everything sent, with several frames simply run
// together; an empty string means that nothing may be sent. There is no field for stderr, which
// must stay empty in all of these cases.
struct TextCase {
  const char *name;
  int kind;
  const char *text;
  const char *frames;
  std::string out;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case name in a failure
// instead of a dump of the struct's bytes.
void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

// Frames starting 04 or 24 carry their total length in the second byte and end in the sum of all
// earlier bytes modulo 256: 04+07+2D+56+46+44 = 0x118, sent as 18. Frames starting AA hold the
// payload count in the low half of the third byte (25: five, 7B: eleven) and end in the XOR of
// everything after AA. Kinds 1 and 2 send each character here as its ASCII code less 0x10, so 'V'
// 56 goes out as 46, while the underscore becomes the blank 10. An odd spare position goes to the
// right: ten characters start at the first position.
const TextCase kTextCases[] = {
    // Kinds 3 and 4: the first four characters only.
    {"Banner_kind3", 3, kVfdTest, "04 07 2D 56 46 44 18", ""},
    {"Banner_kind4", 4, kVfdTest, "04 07 2D 56 46 44 18", ""},
    {"ShortTextPaddedWithSpaces_kind3", 3, "AB", "04 07 41 42 20 20 CE", ""},
    {"EmptyTextFourSpaces_kind4", 4, "", "04 07 20 20 20 20 8B", ""},
    // Kind 7: eleven positions from the first, then the long text whole.
    {"Banner_kind7", 7, kVfdTest, "24 0E 2D 56 46 44 20 54 45 53 54 2D 20 EC", ""},
    {"EmptyText_kind7", 7, "", "24 0E 20 20 20 20 20 20 20 20 20 20 20 92", ""},
    {"Pattern_kind7", 7, kPattern,
     "24 0E 30 31 32 33 34 35 36 37 38 39 30 6F "
     "24 12 30 31 32 33 34 35 36 37 38 39 30 31 32 33 34 3D",
     ""},
    {"TwelveCharacters_kind7", 7, "ABCDEFGHIJKL",
     "24 0E 41 42 43 44 45 46 47 48 49 4A 4B 34 "
     "24 0F 41 42 43 44 45 46 47 48 49 4A 4B 4C 81",
     ""},
    {"ElevenCharactersNoLongText_kind7", 7, "ABCDEFGHIJK",
     "24 0E 41 42 43 44 45 46 47 48 49 4A 4B 34", ""},
    // Kind 8: segment patterns, five positions, a DATA line per byte.
    {"Banner_kind8", 8, kVfdTest, "AA 20 25 BF C1 8E A1 FF AB",
     "DATA:: buf[0]= 0xbf\nDATA:: buf[1]= 0xc1\nDATA:: buf[2]= 0x8e\n"
     "DATA:: buf[3]= 0xa1\nDATA:: buf[4]= 0xff\n"},
    {"EmptyText_kind8", 8, "", "AA 20 25 FF FF FF FF FF FA", kDarkLines},
    {"Pattern_kind8", 8, kPattern, "AA 20 25 C0 CF A4 B0 99 87",
     "DATA:: buf[0]= 0xc0\nDATA:: buf[1]= 0xcf\nDATA:: buf[2]= 0xa4\n"
     "DATA:: buf[3]= 0xb0\nDATA:: buf[4]= 0x99\n"},
    {"MinusSign_kind8", 8, "12-3", "AA 20 25 CF A4 BF B0 FF 9E",
     "DATA:: buf[0]= 0xcf\nDATA:: buf[1]= 0xa4\nDATA:: buf[2]= 0xbf\n"
     "DATA:: buf[3]= 0xb0\nDATA:: buf[4]= 0xff\n"},
    {"OutsideTheFont_kind8", 8, "< {\xE9", "AA 20 25 BF FF FF FF FF BA",
     "DATA:: buf[0]= 0xbf\nDATA:: buf[1]= 0xff\nDATA:: buf[2]= 0xff\n"
     "DATA:: buf[3]= 0xff\nDATA:: buf[4]= 0xff\n"},
    {"Underscore_kind8", 8, "a_b", "AA 20 25 88 FF 83 FF FF F1",
     "DATA:: buf[0]= 0x88\nDATA:: buf[1]= 0xff\nDATA:: buf[2]= 0x83\n"
     "DATA:: buf[3]= 0xff\nDATA:: buf[4]= 0xff\n"},
    // Kinds 1 and 2: centred coded text, the underscore blank.
    {"Banner_kind1", 1, kVfdTest, "AA 20 7B 1D 46 36 34 10 44 35 43 44 1D 10 69", ""},
    {"Banner_kind2", 2, kVfdTest, "AA 20 7B 1D 46 36 34 10 44 35 43 44 1D 10 69", ""},
    {"EmptyText_kind1", 1, "", "AA 20 7B 10 10 10 10 10 10 10 10 10 10 10 4B", ""},
    {"Pattern_kind2", 2, kPattern, "AA 20 7B 20 21 22 23 24 25 26 27 28 29 20 7A", ""},
    {"Underscore_kind1", 1, "a_b", "AA 20 7B 10 10 10 10 51 10 52 10 10 10 10 48", ""},
    {"Underscore_kind2", 2, "a_b", "AA 20 7B 10 10 10 10 51 10 52 10 10 10 10 48", ""},
    // No display: nothing sent, nothing printed.
    {"NoDisplay_kind0", 0, kVfdTest, "", ""},
    {"NoDisplay_kind5", 5, kVfdTest, "", ""},
    {"NoDisplay_kind6", 6, kVfdTest, "", ""},
};

// Holds no board, since the kind to start is known only from the parameter; each test body builds
// its own.
class SetDisplay : public testing::TestWithParam<TextCase> {};

// The Board constructor has already drained the start-up bytes, so the comparison sees only what
// set_display sent.
TEST_P(SetDisplay, SendsTheBoardsEncoding) {
  const TextCase &c = GetParam();
  Board board(c.kind);
  const Seen seen = board.run([&] { set_display(c.text); });
  EXPECT_EQ(seen.frames, c.frames);
  EXPECT_EQ(seen.out, c.out);
  EXPECT_EQ(seen.err, "");
}

// The case name becomes part of the test name, so names must be unique within the table and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, SetDisplay, testing::ValuesIn(kTextCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A text laid out so that its last byte is the last readable one: reading one
// byte further faults.
class EdgeOfPage {
 public:
  // Maps two pages and takes all access away from the second. A text placed against the end of the
  // first page then turns any overrun into a fault that ends the test program, where an ordinary
  // buffer might let it pass unnoticed.
  EdgeOfPage() {
    page_ = sysconf(_SC_PAGESIZE);
    base_ = static_cast<char *>(
        mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (base_ == MAP_FAILED) throw std::runtime_error("mmap");
    mprotect(base_ + page_, page_, PROT_NONE);
  }
  ~EdgeOfPage() { munmap(base_, 2 * page_); }
  // Copies count bytes so that the last one ends the readable page: with 4096-byte pages, 4 bytes
  // start at offset 4092. The terminator is included only if count covers it. A later call
  // overwrites the same page end, and the pointer is valid only as long as this object.
  const char *place(const char *bytes, size_t count) {
    char *at = base_ + page_ - count;
    std::memcpy(at, bytes, count);
    return at;
  }

 private:
  long page_;
  char *base_;
};

// With no NUL before the page ends, taking the length of the text first would fault; only a read
// bounded to four characters survives.
TEST(SetDisplayKind34, TakesFourCharactersWithoutTerminatorAndReadsNoFurther) {
  Board board(3);
  EdgeOfPage edge;
  const char *text = edge.place("WXYZ", 4);
  EXPECT_EQ(board.run([&] { set_display(text); }).frames, "04 07 57 58 59 5A 6D");
}

// The opposite case to the one above: always copying four bytes would fault here, so the read must
// stop at the NUL and the rest be filled with spaces.
TEST(SetDisplayKind34, StopsAtTheTerminatorOfAShorterText) {
  Board board(4);
  EdgeOfPage edge;
  const char *text = edge.place("AB", 3);  // "AB" and its NUL end the page
  EXPECT_EQ(board.run([&] { set_display(text); }).frames, "04 07 41 42 20 20 CE");
}

// Builds the long-text frame expected of kind 7 independently of the library: 24, the total
// length, the text and the sum. The three extra bytes are the command, the length and the
// checksum, so twelve characters give 0F. The length is a single byte, which limits text to 252
// characters.
std::string long_text_frame(const std::string &text) {
  Bytes frame(text.size() + 3);
  frame[0] = 0x24;
  frame[1] = static_cast<uint8_t>(text.size() + 3);
  std::memcpy(frame.data() + 2, text.data(), text.size());
  uint8_t sum = 0;
  // Stops before the last byte, which is the checksum's own place.
  for (size_t i = 0; i + 1 < frame.size(); ++i) sum = static_cast<uint8_t>(sum + frame[i]);
  frame.back() = sum;
  return hex(frame);
}

// The text runs through the alphabet over and over, so a cut that began at a wrong character would
// show as well as one of a wrong length. The eleven-position frame still goes out first.
TEST(SetDisplayKind7, TextOverLongTextLimitGoesOutCutToItsFirst125) {
  Board board(7);
  std::string text;
  for (int i = 0; i < 140; ++i) text += static_cast<char>('A' + i % 26);
  const Seen seen = board.run([&] { set_display(text.c_str()); });
  EXPECT_EQ(seen.frames,
            "24 0E 41 42 43 44 45 46 47 48 49 4A 4B 34 " + long_text_frame(text.substr(0, 125)));
  // Checks the helper's own length byte, so that the limit is also pinned as a plain number: 125 +
  // 3 = 128 = 0x80.
  EXPECT_EQ(long_text_frame(text.substr(0, 125)).substr(0, 6), "24 80 ");
  EXPECT_EQ(seen.err, "");
}

// Has no frames field: the device is closed during these cases, so nothing can arrive. The number
// in err tells which write inside set_display failed.
struct FailureCase {
  const char *name;
  int kind;
  const char *text;
  std::string out;
  std::string err;
};

void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

// A kind 7 text of up to eleven characters makes one write and so one report; the fifteen of
// kPattern make two. Kind 8 prints its DATA lines before it reports.
const FailureCase kFailureCases[] = {
    {"Kind3", 3, kVfdTest, "", "F_set_display:1028 Can not write front device\n"},
    {"Kind4", 4, kVfdTest, "", "F_set_display:1028 Can not write front device\n"},
    {"ShortTextKind7", 7, kVfdTest, "", "F_set_display:1050 Can not write front device\n"},
    // The long-text frame is still tried after the text frame failed.
    {"LongTextKind7", 7, kPattern, "",
     "F_set_display:1050 Can not write front device\n"
     "F_set_display:1063 Can not write front device\n"},
    {"Kind8", 8, "", kDarkLines, "F_set_display:1126 fail to send fip message\n"},
    {"Kind1", 1, kVfdTest, "", "F_set_display:1163 fail to send fip message\n"},
    {"Kind2", 2, kVfdTest, "", "F_set_display:1163 fail to send fip message\n"},
};

class SetDisplayFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(SetDisplayFailure, ReportsItsNumber) {
  const FailureCase &c = GetParam();
  Board board(c.kind);
  const Seen seen = board.run_closed([&] { set_display(c.text); });
  EXPECT_EQ(seen.out, c.out);
  EXPECT_EQ(seen.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SetDisplayFailure, testing::ValuesIn(kFailureCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- set_udisplay ----

struct UdisplayCase {
  const char *name;
  int kind;
  // Compared with length, not with the terminator, to decide what is shown.
  const char *text;  // longer than length where the text must not be read past it
  int length;
  const char *frames;
  const char *err;
};

void PrintTo(const UdisplayCase &c, std::ostream *os) { *os << c.name; }

// The brackets with their inner spaces take four positions, so seven characters fill all eleven.
// Shorter texts are centred with the odd space on the right: three characters make seven positions
// and leave two on each side, none makes four and leaves three and four. Eight characters would
// need twelve positions, so the closing bracket is lost. The long-text frame carries the text
// without brackets. On kind 8 only the writer's own refusal is expected, with no failed-write
// report from set_udisplay after it.
const UdisplayCase kUdisplayCases[] = {
    {"ThreeCharacters", 7, "ABCxyz", 3, "24 0E 20 20 5B 20 41 42 43 20 5D 20 20 70", ""},
    {"Empty", 7, "", 0, "24 0E 20 20 20 5B 20 20 5D 20 20 20 20 0A", ""},
    {"SevenFillAllPositions", 7, "ABCDEFGxyz", 7, "24 0E 5B 20 41 42 43 44 45 46 47 20 5D 06", ""},
    // From 8 characters the bracketed text starts at the first position and is cut.
    {"EightCutToElevenPositions", 7, "ABCDEFGHxyz", 8, "24 0E 5B 20 41 42 43 44 45 46 47 48 20 F1",
     ""},
    {"ElevenNoLongText", 7, "ABCDEFGHIJKxyz", 11, "24 0E 5B 20 41 42 43 44 45 46 47 48 49 1A", ""},
    {"TwelveAddsLongText", 7, "ABCDEFGHIJKLxyz", 12,
     "24 0E 5B 20 41 42 43 44 45 46 47 48 49 1A "
     "24 0F 41 42 43 44 45 46 47 48 49 4A 4B 4C 81",
     ""},
    // Kinds 3 and 4 checksum no 14-byte frame: the writer leaves 00.
    {"Kind3NoChecksum", 3, "ABC", 3, "24 0E 20 20 5B 20 41 42 43 20 5D 20 20 00", ""},
    {"Kind8Refused", 8, "ABC", 3, "", panel_test::kPlainRefused},
    {"NegativeLength", 7, "ABC", -1, "", "F_set_udisplay:988 Invalid length -1\n"},
};

class SetUdisplay : public testing::TestWithParam<UdisplayCase> {};

// The trailing "xyz" of many texts lies beyond the length passed, so its appearance in a frame
// would show that length was ignored.
TEST_P(SetUdisplay, SendsTheBracketedText) {
  const UdisplayCase &c = GetParam();
  Board board(c.kind);
  const Seen seen = board.run([&] { set_udisplay(c.text, c.length); });
  EXPECT_EQ(seen.frames, c.frames);
  EXPECT_EQ(seen.out, "");
  EXPECT_EQ(seen.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Lengths, SetUdisplay, testing::ValuesIn(kUdisplayCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Nine characters fit after the opening bracket and its space; the long-text frame is cut at the
// same 125 as in set_display.
TEST(SetUdisplayKind7, LengthOverLongTextLimitGoesOutCutToItsFirst125) {
  Board board(7);
  const std::string text(200, 'Q');
  const Seen seen = board.run([&] { set_udisplay(text.c_str(), 200); });
  EXPECT_EQ(seen.frames,
            "24 0E 5B 20 51 51 51 51 51 51 51 51 51 86 " + long_text_frame(text.substr(0, 125)));
  EXPECT_EQ(seen.err, "");
}

// Three characters need only the text frame, hence a single report.
TEST(SetUdisplayKind7, ReportsEachFailedFrame) {
  Board board(7);
  EXPECT_EQ(board.run_closed([] { set_udisplay("ABC", 3); }).err,
            "F_set_udisplay:995 Can not write front device\n");
}

// Twelve characters need both frames. Two reports in this order show that the second write is
// tried although the first has failed.
TEST(SetUdisplayKind7, ReportsTheLongTextFrameAfterTheTextFrame) {
  Board board(7);
  EXPECT_EQ(board.run_closed([] { set_udisplay("ABCDEFGHIJKL", 12); }).err,
            "F_set_udisplay:995 Can not write front device\n"
            "F_set_udisplay:1008 Can not write front device\n");
}

// ---- set_channel_number_at_front ----

struct ChannelCase {
  const char *name;
  int kind;
  uint32_t channel;
  const char *frames;
  const char *err;
};

void PrintTo(const ChannelCase &c, std::ostream *os) { *os << c.name; }

// Kind 7 sends 'P' (50) and three places, right-aligned and filled with spaces below 100;
// 4294967295 modulo 1000 leaves 295. Kinds 1 and 2 show the whole number as centred coded text: 5
// becomes "P  5", four characters with three blanks before and four after, and the largest value
// makes "P4294967295", exactly eleven.
const ChannelCase kChannelCases[] = {
    {"OneDigit_kind7", 7, 5, "04 07 50 20 20 35 D0", ""},
    {"TwoDigits_kind7", 7, 42, "04 07 50 20 34 32 E1", ""},
    {"ThreeDigits_kind7", 7, 123, "04 07 50 31 32 33 F1", ""},
    {"Zero_kind7", 7, 0, "04 07 50 20 20 30 CB", ""},
    {"LargestThreeDigits_kind7", 7, 999, "04 07 50 39 39 39 06", ""},
    // From 1000 on: the last three digits with their zeros.
    {"Thousand_kind7", 7, 1000, "04 07 50 30 30 30 EB", ""},
    {"FourDigits_kind7", 7, 1005, "04 07 50 30 30 35 F0", ""},
    {"Largest_kind7", 7, 4294967295u, "04 07 50 32 39 35 FB", ""},
    {"OneDigit_kind1", 1, 5, "AA 20 7B 10 10 10 40 10 10 25 10 10 10 10 2E", ""},
    {"OneDigit_kind2", 2, 5, "AA 20 7B 10 10 10 40 10 10 25 10 10 10 10 2E", ""},
    {"Largest_kind1", 1, 4294967295u, "AA 20 7B 40 24 22 29 24 29 26 27 22 29 25 16", ""},
    {"Unsupported_kind0", 0, 5, "", "F_set_channel_number_at_front:1808 Can not support stb 0\n"},
    {"Unsupported_kind3", 3, 5, "", "F_set_channel_number_at_front:1808 Can not support stb 3\n"},
    {"Unsupported_kind4", 4, 5, "", "F_set_channel_number_at_front:1808 Can not support stb 4\n"},
    {"Unsupported_kind5", 5, 5, "", "F_set_channel_number_at_front:1808 Can not support stb 5\n"},
    {"Unsupported_kind6", 6, 5, "", "F_set_channel_number_at_front:1808 Can not support stb 6\n"},
    {"Unsupported_kind8", 8, 5, "", "F_set_channel_number_at_front:1808 Can not support stb 8\n"},
};

class ChannelNumber : public testing::TestWithParam<ChannelCase> {};

// Unsupported kinds are tested here too: they must send nothing and name the kind on stderr.
TEST_P(ChannelNumber, ShowsPAndTheNumber) {
  const ChannelCase &c = GetParam();
  Board board(c.kind);
  const Seen seen = board.run([&] { set_channel_number_at_front(c.channel); });
  EXPECT_EQ(seen.frames, c.frames);
  EXPECT_EQ(seen.out, "");
  EXPECT_EQ(seen.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Numbers, ChannelNumber, testing::ValuesIn(kChannelCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Unlike set_display on the same kind, a failed channel number leaves no trace on the console.
TEST(ChannelNumberKind7, FailedWriteIsNotReported) {
  Board board(7);
  const Seen seen = board.run_closed([] { set_channel_number_at_front(42); });
  EXPECT_EQ(seen.err, "");
  EXPECT_EQ(seen.out, "");
}

// The report carries the name and number of set_display, which shows that kind 1 sends its channel
// number through that function.
TEST(ChannelNumberKind1, FailedWriteIsReportedBySetDisplay) {
  Board board(1);
  EXPECT_EQ(board.run_closed([] { set_channel_number_at_front(42); }).err,
            "F_set_display:1163 fail to send fip message\n");
}

// ---- segment_font ----

TEST(SegmentFont, EveryCharacterOfTheFontAndTheMinusSign) {
  // Patterns are not unique: 'O' shares C0 with '0', 'S' shares 92 with '5', and 'U', 'V' and 'W'
  // are all C1.
  const std::string digits = "C0 CF A4 B0 99 92 82 D8 80 98";
  const std::string capitals =
      "88 83 C6 A1 86 8E 82 89 F9 E1 8F C7 C8 C8 C0 8C 98 88 92 CE C1 C1 C1 89 99 A4";
  const std::string smalls =
      "88 83 A7 A1 86 8E 90 8B F9 E1 8F C7 AB AB A3 8C 98 AF 92 87 E3 E3 E3 89 99 A4";
  // Looks up every character from first to last, both included, and joins the results in order, so
  // one comparison covers a whole range and a wrong entry shows at its place.
  auto patterns = [](char first, char last) {
    Bytes out;
    for (int c = first; c <= last; ++c)
      out.push_back(segment_pattern(static_cast<unsigned char>(c)));
    return hex(out);
  };
  EXPECT_EQ(patterns('0', '9'), digits);
  // Of the seven characters between '9' and 'A' only '<' and '=' have a pattern; '<' looks the
  // same as the minus sign.
  EXPECT_EQ(patterns(':', '@'), "FF FF BF B7 FF FF FF");
  EXPECT_EQ(patterns('A', 'Z'), capitals);
  // The underscore is among these six, which is why kind 8 shows it blank.
  EXPECT_EQ(patterns('[', '`'), "FF FF FF FF FF FF");
  EXPECT_EQ(patterns('a', 'z'), smalls);
  EXPECT_EQ(segment_pattern('-'), 0xBF);
  // '/' and '{' are the direct neighbours of '0' and 'z', so they catch a range check that is off
  // by one; 0xE9 stands for bytes above ASCII. All must come out blank.
  EXPECT_EQ(segment_pattern('/'), 0xFF);
  EXPECT_EQ(segment_pattern('{'), 0xFF);
  EXPECT_EQ(segment_pattern(0xE9), 0xFF);
}

}  // namespace
