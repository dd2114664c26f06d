// lircd's protocol as front_paneld speaks it: the exact block for each
// command, and the key line for each kind of key event on each kind of board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front_panel.h"
#include "service/key_strokes.h"
#include "service/lircd_commands.h"

namespace {

using namespace paneld;

// The second argument of linux_key_of picks the side, so one code can carry two names: 0x1A is
// KEY_CHANNELUP in this table and KEY_UP in the front one. That shared code shows whether an
// answer came from the right table.
const BoardKey kRemoteKeys[] = {{0x17, linux_key_of(0x17, true)}, {0x1A, linux_key_of(0x1A, true)}};
const BoardKey kFrontKeys[] = {{0x1A, linux_key_of(0x1A, false)}};
// The order matters: a bare LIST names the remotes as they stand here, REMOTE before FRONT.
const LircdRemote kRemotes[] = {{"REMOTE", kRemoteKeys}, {"FRONT", kFrontKeys}};

// Builds the string from the returned length, so nothing depends on a closing zero in the buffer.
// The buffer is larger than any block in kExchanges; a block that did not fit would give length 0
// and compare as an empty string.
std::string answer(const std::string &line) {
  char out[1024];
  const size_t n = answer_lircd(std::span<const char>(line.data(), line.size()), kRemotes, out);
  return std::string(out, n);
}

struct Exchange {
  const char *command;  // as the client wrote it, without its newline
  const char *block;
};

// A block echoes the command as it was sent, with its case and blanks, and the number after DATA
// counts the lines before END. Matching ignores case, while the answer keeps the echo: "LIST
// front" finds FRONT. Key codes are written as 16 hex digits, so 0x1A becomes 000000000000001a. A
// command with no word in it is a bad packet, not an unknown directive.
constexpr Exchange kExchanges[] = {
    {"VERSION", "BEGIN\nVERSION\nSUCCESS\nDATA\n1\n0.10.1\nEND\n"},
    {"version", "BEGIN\nversion\nSUCCESS\nDATA\n1\n0.10.1\nEND\n"},
    // irsend's VERSION "" "": the echo keeps the blanks it sent.
    {"VERSION  ", "BEGIN\nVERSION  \nSUCCESS\nDATA\n1\n0.10.1\nEND\n"},
    {"VERSION X", "BEGIN\nVERSION X\nERROR\nDATA\n1\nbad send packet\nEND\n"},
    {"LIST  ", "BEGIN\nLIST  \nSUCCESS\nDATA\n2\nREMOTE\nFRONT\nEND\n"},
    {"LIST REMOTE ",
     "BEGIN\nLIST REMOTE \nSUCCESS\nDATA\n2\n0000000000000017 KEY_OK\n000000000000001a KEY_CHANNELUP\nEND\n"},
    {"LIST front", "BEGIN\nLIST front\nSUCCESS\nDATA\n1\n000000000000001a KEY_UP\nEND\n"},
    {"LIST REMOTE KEY_OK",
     "BEGIN\nLIST REMOTE KEY_OK\nSUCCESS\nDATA\n1\n0000000000000017 KEY_OK\nEND\n"},
    {"LIST REMOTE KEY_NOPE",
     "BEGIN\nLIST REMOTE KEY_NOPE\nERROR\nDATA\n1\nunknown command: \"KEY_NOPE\"\nEND\n"},
    {"LIST NOPE", "BEGIN\nLIST NOPE\nERROR\nDATA\n1\nunknown remote: \"NOPE\"\nEND\n"},
    {"LIST REMOTE KEY_OK X", "BEGIN\nLIST REMOTE KEY_OK X\nERROR\nDATA\n1\nbad send packet\nEND\n"},
    {"FROB", "BEGIN\nFROB\nERROR\nDATA\n1\nunknown directive: \"FROB\"\nEND\n"},
    {"", "BEGIN\n\nERROR\nDATA\n1\nbad send packet\nEND\n"},
    {" \t ", "BEGIN\n \t \nERROR\nDATA\n1\nbad send packet\nEND\n"},
    {"SEND_ONCE REMOTE KEY_OK",
     "BEGIN\nSEND_ONCE REMOTE KEY_OK\nERROR\nDATA\n1\nhardware does not support sending\nEND\n"},
    {"SEND_START REMOTE KEY_OK",
     "BEGIN\nSEND_START REMOTE KEY_OK\nERROR\nDATA\n1\nhardware does not support sending\nEND\n"},
    {"send_stop REMOTE KEY_OK",
     "BEGIN\nsend_stop REMOTE KEY_OK\nERROR\nDATA\n1\nhardware does not support sending\nEND\n"},
    {"SET_TRANSMITTERS 1",
     "BEGIN\nSET_TRANSMITTERS 1\nERROR\nDATA\n1\nhardware does not support multiple transmitters\nEND\n"},
    {"SIMULATE 0000000000000017 00 KEY_OK REMOTE",
     "BEGIN\nSIMULATE 0000000000000017 00 KEY_OK REMOTE\nERROR\nDATA\n1\nSIMULATE command is disabled\nEND\n"},
    {"SET_INPUTLOG /tmp/x",
     "BEGIN\nSET_INPUTLOG /tmp/x\nERROR\nDATA\n1\ninput log is not kept\nEND\n"},
    {"DRV_OPTION a b", "BEGIN\nDRV_OPTION a b\nERROR\nDATA\n1\ndriver takes no options\nEND\n"},
};

TEST(ServiceLircd, EachCommandGetsItsExactBlock) {
  for (const Exchange &e : kExchanges)
    EXPECT_EQ(answer(e.command), e.block) << '"' << e.command << '"';
}

TEST(ServiceLircd, ABlockThatDoesNotFitIsNotWrittenAtAll) {
  const std::string line = "LIST REMOTE";
  const std::string whole = answer(line);
  // One byte short of the whole block: the answer must be 0, not a cut block that would leave a
  // client waiting for its END.
  std::string out(whole.size() - 1, '\0');
  EXPECT_EQ(
      answer_lircd(std::span<const char>(line.data(), line.size()), kRemotes, std::span<char>(out)),
      0u);
  // Exactly the block's size is enough, so no spare byte is asked for a closing zero.
  out.resize(whole.size());
  EXPECT_EQ(
      answer_lircd(std::span<const char>(line.data(), line.size()), kRemotes, std::span<char>(out)),
      whole.size());
}

// ---- Key events as strokes and lines ----

constexpr unsigned kReleases =
    FRONTPANEL_BOARD_KNOWN | FRONTPANEL_EVENT_KINDS | FRONTPANEL_RAW_CODES;  // 7, 8
// Without FRONTPANEL_EVENT_KINDS the end of a hold comes from the 'u' step, not from a release
// event.
constexpr unsigned kHolding = FRONTPANEL_BOARD_KNOWN | FRONTPANEL_INFRARED;  // 5, 6
// Neither releases nor holding can be told here, so each press has to bring its own release.
constexpr unsigned kPressAlone = FRONTPANEL_BOARD_KNOWN;                     // 1 to 4

// A 'u' step goes to strokes_after_turn, which is given no key code; the cases put 0 there.
struct Step {
  char what;  // 'p' press, 'r' release, 'f' a front press, 'u' the line holds no key any more
  int code;
};

struct Case {
  const char *name;
  unsigned facts;
  std::vector<Step> steps;
  // Each stroke: lircd's line for presses and repeats, "up KEY" for a release.
  std::vector<std::string> said;
};

// The name is looked up by the stroke's own side, not the step's. The pointer is used unchecked,
// so the cases may use only codes that linux_key_of names for that side.
std::string said_of(const KeyStroke &s) {
  const LinuxKey *key = linux_key_of(s.code, s.remote);
  if (s.stroke == Stroke::Release) return std::string("up ") + key->name();
  char line[96];
  const size_t n =
      format_lircd_key(s.code, s.count, key->name(), s.remote ? "REMOTE" : "FRONT", line);
  return std::string(line, n);
}

// Plays a case's steps in order against one HeldKey, which carries the key that is down and its
// repeat count from step to step. Each case starts with a fresh one, so no case depends on
// another.
std::vector<std::string> run(const Case &c) {
  HeldKey held;
  std::vector<std::string> out;
  for (const Step &step : c.steps) {
    // One event can make several strokes: 0x1A pressed while 0x17 is down gives the release of
    // 0x17 and then the press of 0x1A.
    KeyStroke strokes[kStrokesMax];
    size_t n = 0;
    if (step.what == 'u') {
      // The false says that the line holds no key any more, which lets go of a key still held.
      n = strokes_after_turn(false, c.facts, held, strokes);
    } else {
      KeyEvent e;
      e.code = step.code;
      e.press = step.what != 'r';
      // An 'r' step is marked as the remote's even after an 'f' press. The case with the panel's
      // button still expects "up KEY_UP", so the side must come from the held key and not from the
      // release event.
      e.remote = step.what != 'f';
      n = strokes_of(e, c.facts, held, strokes);
    }
    for (size_t i = 0; i < n; ++i) out.push_back(said_of(strokes[i]));
  }
  return out;
}

// The two digits after the code count repeats of one hold: three presses of 0x17 give 00, 01 and
// 02, and a release sets the next press back to 00. With kPressAlone nothing stays held, so two
// presses both say 00 and the closing 'u' adds no stroke.
const std::vector<Case> kCases = {
    {"releases: press, held, release",
     kReleases,
     {{'p', 0x17}, {'p', 0x17}, {'p', 0x17}, {'r', 0x17}},
     {"0000000000000017 00 KEY_OK REMOTE\n", "0000000000000017 01 KEY_OK REMOTE\n",
      "0000000000000017 02 KEY_OK REMOTE\n", "up KEY_OK"}},
    {"releases: a new press after a release starts at 00",
     kReleases,
     {{'p', 0x17}, {'r', 0x17}, {'p', 0x17}, {'r', 0x17}},
     {"0000000000000017 00 KEY_OK REMOTE\n", "up KEY_OK", "0000000000000017 00 KEY_OK REMOTE\n",
      "up KEY_OK"}},
    {"releases: another key while one is down lets it go first",
     kReleases,
     {{'p', 0x17}, {'p', 0x1A}, {'r', 0x1A}},
     {"0000000000000017 00 KEY_OK REMOTE\n", "up KEY_OK",
      "000000000000001a 00 KEY_CHANNELUP REMOTE\n", "up KEY_CHANNELUP"}},
    {"releases: the panel's button is the panel's key",
     kReleases,
     {{'f', 0x1A}, {'r', 0x1A}, {'p', 0x1A}},
     {"000000000000001a 00 KEY_UP FRONT\n", "up KEY_UP",
      "000000000000001a 00 KEY_CHANNELUP REMOTE\n"}},
    {"releases: a release with nothing down says nothing", kReleases, {{'r', 0x17}}, {}},
    {"holding: repeated while held, up when the line holds none",
     kHolding,
     {{'p', 0x1A}, {'p', 0x1A}, {'u', 0}, {'p', 0x1A}, {'u', 0}},
     {"000000000000001a 00 KEY_CHANNELUP REMOTE\n", "000000000000001a 01 KEY_CHANNELUP REMOTE\n",
      "up KEY_CHANNELUP", "000000000000001a 00 KEY_CHANNELUP REMOTE\n", "up KEY_CHANNELUP"}},
    {"press alone: every press at 00, released at once",
     kPressAlone,
     {{'p', 0x17}, {'p', 0x17}, {'u', 0}},
     {"0000000000000017 00 KEY_OK REMOTE\n", "up KEY_OK", "0000000000000017 00 KEY_OK REMOTE\n",
      "up KEY_OK"}},
    {"press alone: a front key",
     kPressAlone,
     {{'f', 0x58}},
     {"0000000000000058 00 KEY_EXIT FRONT\n", "up KEY_EXIT"}},
};

TEST(ServiceLircd, EachKindOfKeyEventMakesItsStrokesAndLines) {
  for (const Case &c : kCases) EXPECT_EQ(run(c), c.said) << c.name;
}

}  // namespace
