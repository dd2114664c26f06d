// front_sim's own parts: frame scanning in every dialect, the controller's
// replies and panel state, key frames, scripts, the decoder and the options.
#include <gtest/gtest.h>

#include <sstream>

#include "case_name.h"
#include "commands.h"
#include "decoder.h"
#include "frames.h"
#include "keyboard.h"
#include "keys.h"
#include "options.h"
#include "panel.h"
#include "script.h"

namespace {

using sim::Board;
using sim::Bytes;
using sim::Direction;
using sim::Verdict;

Bytes hx(const char *text) { return *sim::parse_hex(text); }
std::string hs(const Bytes &b) { return sim::to_hex(b); }

std::string scan_summary(const Board &board, Direction dir, const char *stream) {
  std::string out;
  for (const auto &f : sim::scan_all(board, dir, hx(stream)))
    out += std::string(sim::verdict_name(f.verdict)) + ":" + hs(f.bytes) + ";";
  return out;
}

// ---- Frame scanning ----

struct ScanCase {
  int kind;
  Direction dir;
  const char *stream;
  const char *expected;
};

class Scanning : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Scanning, SplitsStreamIntoFramesJunkAndBadFrames) {
  const ScanCase &c = GetParam();
  EXPECT_EQ(scan_summary(Board{c.kind, 1}, c.dir, c.stream), c.expected);
}

// Several streams a kind: the kind, the direction and the stream's place.
std::string scan_name(const testing::TestParamInfo<ScanCase> &info) {
  return "Kind" + std::to_string(info.param.kind) +
         (info.param.dir == Direction::ToPanel ? "ToPanel" : "FromPanel") + "_" +
         std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(
    Dialects, Scanning,
    ::testing::Values(
        // Kind 7 commands: every length summed; an unknown byte is junk.
        ScanCase{
            7, Direction::ToPanel,
            "20 04 80 A4 99 28 03 2B 24 0E 20 20 20 20 20 20 20 20 20 20 20 92",
            "ok:20 04 80 A4;junk:99;ok:28 03 2B;ok:24 0E 20 20 20 20 20 20 20 20 20 20 20 92;"},
        // A bad sum is reported whole when no good frame hides inside it.
        ScanCase{7, Direction::ToPanel, "25 04 04 2E 25 04 04 2D",
                 "BAD CHECKSUM:25 04 04 2E;ok:25 04 04 2D;"},
        // A head whose length byte does not fit its command starts no frame.
        ScanCase{7, Direction::ToPanel, "25 05 20 04 80 A4", "junk:25 05;ok:20 04 80 A4;"},
        // A false head swallows no real frame: the real one inside it wins.
        ScanCase{7, Direction::ToPanel, "22 05 28 03 2B", "junk:22 05;ok:28 03 2B;"},
        // Kinds 3, 4: only lengths 4, 7, 8, 9 carry a sum; 28 03 goes out with 0.
        ScanCase{3, Direction::ToPanel, "28 03 00 10 04 80 94 28 03 2B",
                 "ok:28 03 00;ok:10 04 80 94;BAD CHECKSUM:28 03 2B;"},
        // The text (7 bytes) and the clock (9) are summed.
        ScanCase{3, Direction::ToPanel, "04 07 20 20 20 20 8B 01 09 7C 02 05 0E 07 09 AB",
                 "ok:04 07 20 20 20 20 8B;ok:01 09 7C 02 05 0E 07 09 AB;"},
        ScanCase{7, Direction::FromPanel,
                 "11 05 01 0A 21 10 04 FA 0E 12 04 A4 BA 13 07 4B 4F 4C 4D 4D",
                 "ok:11 05 01 0A 21;ok:10 04 FA 0E;ok:12 04 A4 BA;ok:13 07 4B 4F 4C 4D 4D;"},
        // Kinds 3, 4 key frames of length 6 want a check byte of 0.
        ScanCase{3, Direction::FromPanel, "12 06 01 05 00 00 12 06 01 05 00 1E",
                 "ok:12 06 01 05 00 00;BAD CHECKSUM:12 06 01 05 00 1E;"},
        ScanCase{8, Direction::ToPanel, "AA 20 11 80 B1 AA 20 42 00 04 66 AA DF 11 80 4E",
                 "ok:AA 20 11 80 B1;ok:AA 20 42 00 04 66;junk:AA DF 11 80 4E;"},
        ScanCase{
            8, Direction::FromPanel,
            "06 15 6E AA DF E2 01 05 39 77 AA DF 87 00 11 22 33 44 55 66 2F AA DF E2",
            "filler:06 15 6E;ok:AA DF E2 01 05 39;junk:77;ok:AA DF 87 00 11 22 33 44 55 66 2F;truncated:AA DF E2;"}),
    scan_name);

TEST(Scanning, IncompleteFrameWaitsForItsRest) {
  sim::FrameScanner scanner(Board{7, 1}, Direction::ToPanel);
  Bytes first = hx("24 0E 2D 56 46");
  scanner.feed(first.data(), first.size());
  EXPECT_TRUE(scanner.take().empty());
  Bytes rest = hx("44 20 54 45 53 54 2D 20 EC");
  scanner.feed(rest.data(), rest.size());
  auto frames = scanner.take();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].verdict, Verdict::Ok);
  EXPECT_EQ(sim::describe_command(sim::parse_command(Board{7, 1}, frames[0].bytes)),
            "text \"-VFD TEST-\"");
}

// ---- What the commands mean and do ----

struct TextCase {
  int kind;
  const char *frame;
  const char *meaning;
  const char *shown;  // the display's positions afterwards
};

class Texts : public ::testing::TestWithParam<TextCase> {};

TEST_P(Texts, DecodedBackToCharacters) {
  const TextCase &c = GetParam();
  Board board{c.kind, 1};
  sim::Controller controller(board, {});
  sim::Command cmd = sim::parse_command(board, hx(c.frame));
  EXPECT_EQ(sim::describe_command(cmd), c.meaning);
  controller.apply(cmd);
  EXPECT_EQ(controller.state().text, c.shown);
}

std::string text_name(const testing::TestParamInfo<TextCase> &info) {
  return "Kind" + std::to_string(info.param.kind) + "_" + name_word(info.param.meaning);
}

INSTANTIATE_TEST_SUITE_P(
    FourEncodings, Texts,
    ::testing::Values(
        TextCase{7, "24 0E 2D 56 46 44 20 54 45 53 54 2D 20 EC", "text \"-VFD TEST-\"",
                 "-VFD TEST- "},
        TextCase{7, "04 07 50 20 34 32 E1", "channel \"P 42\"", "P 42       "},
        TextCase{3, "04 07 2D 56 46 44 18", "text \"-VFD\"", "-VFD"},
        TextCase{2, "AA 20 7B 1D 46 36 34 10 44 35 43 44 1D 10 69", "text \"-VFD TEST-\"",
                 "-VFD TEST- "},
        TextCase{1, "AA 20 7B 10 10 10 10 51 10 52 10 10 10 10 00", "text \"a b\"", "    a b    "},
        TextCase{8, "AA 20 25 C0 CF A4 B0 99 00", "segments \"01234\" (C0 CF A4 B0 99)", "01234"},
        TextCase{8, "AA 20 25 CF A4 BF B0 FF 00", "segments \"12-3 \" (CF A4 BF B0 FF)", "12-3 "}),
    text_name);

TEST(Controller, KeepsThePanelState) {
  Board board{7, 1};
  sim::Controller c(board, {});
  for (const char *frame :
       {"22 05 03 01 2B", "25 04 07 30", "22 05 05 03 2F", "22 05 04 00 2B", "2B 04 02 31",
        "26 04 02 2C", "22 05 02 10 39", "14 04 05 1D", "21 09 18 03 05 0E 07 09 68",
        "2A 09 01 11 22 33 44 55 33", "24 12 30 31 32 33 34 35 36 37 38 39 30 31 32 33 34 3D"})
    c.apply(sim::parse_command(board, hx(frame)));
  const sim::PanelState &s = c.state();
  EXPECT_TRUE(s.all_segments);
  EXPECT_EQ(s.led_code, 7);
  EXPECT_EQ(s.brightness, 3);
  EXPECT_FALSE(s.display_on);
  EXPECT_EQ(s.fan, 1);
  EXPECT_EQ(s.mute, 2);
  EXPECT_EQ(s.network_icon, 1);
  EXPECT_EQ(s.indicators, 5);
  EXPECT_EQ(s.clock, "2024-03-05 14:07:09");
  EXPECT_EQ(hs(s.cg_ram.at(1)), "11 22 33 44 55");
  EXPECT_EQ(s.long_text, "012345678901234");
}

// Each clock command's own encoding of the same moment.
struct ClockCase {
  int kind;
  const char *frame;
};

class Clocks : public ::testing::TestWithParam<ClockCase> {};

TEST_P(Clocks, ReadAsTheDateAndTimeSent) {
  Board board{GetParam().kind, 1};
  sim::Controller controller(board, {});
  const sim::Command cmd = sim::parse_command(board, hx(GetParam().frame));
  EXPECT_EQ(sim::describe_command(cmd), "clock set 2024-03-05 14:07:09");
  controller.apply(cmd);
  EXPECT_EQ(controller.state().clock, "2024-03-05 14:07:09");
}

// Kind 7 counts years from 2000 and months from 1; kinds 3 and 4 send the
// broken-down time as it is, years from 1900 and months from 0.
INSTANTIATE_TEST_SUITE_P(TwoEncodings, Clocks,
                         ::testing::Values(ClockCase{7, "21 09 18 03 05 0E 07 09 68"},
                                           ClockCase{3, "01 09 7C 02 05 0E 07 09 AB"},
                                           ClockCase{4, "01 09 7C 02 05 0E 07 09 AB"}),
                         [](const auto &info) { return "Kind" + std::to_string(info.param.kind); });

struct ReplyCase {
  const char *request;
  const char *reply;  // "" for none
};

class Kind7Replies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(Kind7Replies, WaitedCommandsAreAnswered) {
  Board board{7, 1};
  sim::ControllerSettings settings;
  settings.devices = 0x05;
  sim::Controller c(board, settings);
  sim::Reaction r = c.apply(sim::parse_command(board, hx(GetParam().request)));
  std::string replies;
  for (const auto &reply : r.replies) replies += hs(reply.bytes);
  EXPECT_EQ(replies, GetParam().reply);
  for (const auto &reply : r.replies) EXPECT_LE(reply.bytes.size(), 10u);
}

std::string reply_name(const testing::TestParamInfo<ReplyCase> &info) {
  return "Request_" + name_word(info.param.request);
}

INSTANTIATE_TEST_SUITE_P(
    StartUpAndRequests, Kind7Replies,
    ::testing::Values(
        ReplyCase{"20 04 80 A4", "10 04 FA 0E"}, ReplyCase{"20 04 82 A6", "10 04 FA 0E"},
        ReplyCase{"28 03 2B", "14 04 05 1D"}, ReplyCase{"22 05 07 00 2E", "10 04 FA 0E"},
        ReplyCase{"25 04 02 2B", "10 04 FA 0E"}, ReplyCase{"27 03 2A", "13 07 4B 4F 4C 4D 4D"},
        ReplyCase{"20 04 85 A9", "12 04 A3 B9"}, ReplyCase{"20 04 81 A5", ""},
        ReplyCase{"24 0E 20 20 20 20 20 20 20 20 20 20 20 92", ""}, ReplyCase{"25 04 04 2D", ""}),
    reply_name);

TEST(Controller, PowerStatusFollowsSleepAndCanBeAnAcknowledgement) {
  Board board{7, 1};
  sim::ControllerSettings settings;
  settings.identity_version = std::make_pair(uint8_t{0x21}, uint8_t{0x07});
  sim::Controller c(board, settings);
  c.apply(sim::parse_command(board, hx("20 04 81 A5")));
  EXPECT_EQ(c.state().power, sim::Power::Asleep);
  EXPECT_EQ(hs(c.apply(sim::parse_command(board, hx("20 04 85 A9"))).replies.at(0).bytes),
            "12 04 A4 BA");
  EXPECT_EQ(hs(c.identity_reply()), "13 05 21 07 40");

  settings.status_as_ack = true;
  sim::Controller acking(board, settings);
  EXPECT_EQ(hs(acking.apply(sim::parse_command(board, hx("20 04 85 A9"))).replies.at(0).bytes),
            "10 04 A3 B7");
}

TEST(Controller, Kind8EepromReadsBackWhatTheWriteStored) {
  Board board{8, 1};
  sim::ControllerSettings settings;
  settings.eeprom_write_key = 0x5A;
  sim::Controller c(board, settings);
  sim::Reaction w = c.apply(sim::parse_command(board, hx("AA 20 88 01 5A 0A 1B 2C 3D 4E 5F 00")));
  EXPECT_FALSE(w.refused);
  sim::Reaction r = c.apply(sim::parse_command(board, hx("AA 20 82 02 01 A1")));
  ASSERT_EQ(r.replies.size(), 1u);
  EXPECT_EQ(hs(r.replies[0].bytes), "AA DF 87 00 0A 1B 2C 3D 4E 5F 49");
  EXPECT_LE(r.replies[0].deadline_ms, 20);
}

TEST(Controller, Kind8EepromWriteWithAnotherKeyIsRefused) {
  Board board{8, 1};
  sim::ControllerSettings settings;
  settings.eeprom_write_key = 0x5A;
  sim::Controller c(board, settings);
  sim::Reaction w = c.apply(sim::parse_command(board, hx("AA 20 88 01 5B 0A 1B 2C 3D 4E 5F 00")));
  EXPECT_TRUE(w.refused);
  EXPECT_EQ(w.note, "EEPROM write REFUSED: key 0x5B, the controller expects 0x5A");
  EXPECT_EQ(hs(c.state().eeprom), "00 00 00 00 00 00");
}

TEST(Controller, BuiltWithTheConfiguredEepromKey) {
  EXPECT_EQ(sim::built_eeprom_write_key(), FRONT_EEPROM_WRITE_KEY);
}

// ---- Keys ----

struct KeyCase {
  int kind;
  int model;
  sim::Source src;
  bool press;
  const char *key;
  const char *frame;
};

class KeyFrames : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyFrames, EachBoardsOwnFrame) {
  const KeyCase &c = GetParam();
  Board board{c.kind, c.model};
  auto raw = sim::raw_code_for(board, c.key);
  ASSERT_TRUE(raw.has_value()) << c.key;
  EXPECT_EQ(hs(sim::encode_key(board, c.src, c.press, *raw)), c.frame);
}

// A raw code "0x40" reads Raw40.
std::string key_frame_name(const testing::TestParamInfo<KeyCase> &info) {
  const KeyCase &c = info.param;
  const std::string key = c.key;
  return "Kind" + std::to_string(c.kind) + "Model" + std::to_string(c.model) +
         (c.src == sim::Source::Remote ? "_Remote_" : "_Front_") +
         (key.rfind("0x", 0) == 0 ? "Raw" + key.substr(2) : name_word(key)) +
         (c.press ? "_Press" : "_Release");
}

INSTANTIATE_TEST_SUITE_P(
    AllDialects, KeyFrames,
    ::testing::Values(KeyCase{7, 1, sim::Source::Remote, true, "CH_UP", "11 05 01 0A 21"},
                      KeyCase{7, 1, sim::Source::Front, false, "ch_up", "11 05 12 0A 32"},
                      KeyCase{7, 1, sim::Source::Remote, true, "POWER", "11 05 01 2A 41"},
                      KeyCase{7, 1, sim::Source::Remote, true, "0x40", "11 05 01 40 57"},
                      // Front model 2: the raw code is also the frame's sum.
                      KeyCase{7, 2, sim::Source::Remote, true, "OK", "11 05 F9 00 0F"},
                      KeyCase{8, 1, sim::Source::Remote, true, "5", "AA DF E2 01 05 39"},
                      KeyCase{8, 1, sim::Source::Remote, false, "5", "AA DF E2 01 FA C6"},
                      KeyCase{2, 1, sim::Source::Remote, true, "0x15", "AA DF E1 15 2B"},
                      KeyCase{2, 1, sim::Source::Remote, true, "POWER", "AA DF E1 01 3F"},
                      KeyCase{1, 1, sim::Source::Remote, false, "POWER", "AA DF E1 00 3E"},
                      KeyCase{3, 1, sim::Source::Remote, true, "MENU", "12 05 01 0A 22"},
                      KeyCase{5, 1, sim::Source::Remote, true, "CH_UP", "CE 5F 40 00"},
                      KeyCase{5, 1, sim::Source::Remote, false, "CH_UP", "CE 5F FF 00"},
                      KeyCase{5, 1, sim::Source::Remote, true, "POWER", "CE 5F 01 00"}),
    key_frame_name);

TEST(Keys, NamesAndModeReports) {
  EXPECT_FALSE(sim::raw_code_for(Board{7, 1}, "NO_SUCH_KEY").has_value());
  EXPECT_EQ(sim::key_name_for(Board{7, 1}, 0x10), "OK");
  EXPECT_EQ(sim::key_name_for(Board{5, 1}, 64), "CH_UP");
  EXPECT_EQ(hs(*sim::encode_mode(Board{7, 1}, sim::Mode::Sleep)), "12 04 A4 BA");
  EXPECT_EQ(hs(*sim::encode_mode(Board{7, 1}, sim::Mode::Normal)), "12 04 A3 B9");
  EXPECT_EQ(hs(*sim::encode_mode(Board{7, 1}, sim::Mode::Off)), "12 04 CC E2");
  EXPECT_EQ(hs(*sim::encode_mode(Board{8, 1}, sim::Mode::Sleep)), "AA DF A1 A4 DA");
  EXPECT_EQ(hs(*sim::encode_mode(Board{3, 1}, sim::Mode::Sleep)), "13 04 AA C1");
  EXPECT_FALSE(sim::encode_mode(Board{2, 1}, sim::Mode::Sleep).has_value());
  EXPECT_FALSE(sim::encode_mode(Board{5, 1}, sim::Mode::Sleep).has_value());
}

TEST(Keyboard, ArrowsDigitsAndQuit) {
  const char input[] = "5\x1b[AO\x1b[5~zq";
  auto actions = sim::read_keyboard(reinterpret_cast<const uint8_t *>(input), sizeof input - 1);
  ASSERT_EQ(actions.size(), 6u);
  EXPECT_STREQ(actions[0].key, "5");
  EXPECT_STREQ(actions[1].key, "UP");
  EXPECT_EQ(actions[2].source, sim::Source::Front);
  EXPECT_STREQ(actions[3].key, "CH_UP");
  EXPECT_EQ(actions[4].type, sim::KeyAction::Type::ModeReport);
  EXPECT_EQ(actions[5].type, sim::KeyAction::Type::Quit);
}

// ---- Scripts ----

TEST(Script, ParsesEveryCommand) {
  std::istringstream in(
      "# demo\n"
      "expect \"-VFD TEST-\" 12s\n"
      "wait 1.5s\n"
      "remote CH_UP\n"
      "front OK 250ms   # held a while\n"
      "remote press 0x2A\n"
      "remote release 0x2A\n"
      "mode sleep\n"
      "raw 11 05 01 0A 21\n"
      "quit\n");
  std::string error;
  auto script = sim::parse_script(in, "demo", Board{7, 1}, error);
  ASSERT_TRUE(script.has_value()) << error;
  std::vector<std::string> steps;
  for (const auto &s : script->steps) steps.push_back(sim::describe_step(s));
  EXPECT_EQ(steps, (std::vector<std::string>{
                       "expect \"-VFD TEST-\" within 12000 ms", "wait 1500 ms",
                       "remote CH_UP (hold 100 ms)", "front OK (hold 250 ms)", "remote press 0x2A",
                       "remote release 0x2A", "mode sleep", "raw 11 05 01 0A 21", "quit"}));
  EXPECT_EQ(script->steps[1].line, 3);
}

struct ScriptError {
  int kind;
  const char *text;
  const char *error;
};

class ScriptErrors : public ::testing::TestWithParam<ScriptError> {};

TEST_P(ScriptErrors, NameTheLine) {
  std::istringstream in(GetParam().text);
  std::string error;
  EXPECT_FALSE(sim::parse_script(in, "s.script", Board{GetParam().kind, 1}, error).has_value());
  EXPECT_EQ(error, GetParam().error);
}

std::string script_error_name(const testing::TestParamInfo<ScriptError> &info) {
  return "Kind" + std::to_string(info.param.kind) + "_" + name_word(info.param.text);
}

INSTANTIATE_TEST_SUITE_P(
    BadLines, ScriptErrors,
    ::testing::Values(
        ScriptError{7, "wait 1s\n\njump 3\n", "s.script:3: unknown command \"jump\""},
        ScriptError{7, "remote FLY\n",
                    "s.script:1: no key \"FLY\" on this board (a key name, or a raw code as 0xNN)"},
        ScriptError{7, "wait soon\n", "s.script:1: bad duration \"soon\""},
        ScriptError{7, "remote press\n", "s.script:1: usage: remote press KEY"},
        ScriptError{7, "raw 11 0G\n", "s.script:1: bad hex bytes"},
        ScriptError{7, "expect \"open\n", "s.script:1: unterminated quote"},
        ScriptError{2, "mode sleep\n", "s.script:1: this board sends no mode reports"},
        ScriptError{5, "expect \"x\"\n", "s.script:1: this board has no display"}),
    script_error_name);

// ---- The decoder ----

TEST(Decoder, Kind8PanelFramesWithGarbageBetween) {
  std::string error;
  Bytes capture = sim::read_capture_bytes(
                      "# kind 8, what the panel sent\n"
                      "AA DF E2 01 05 39 42 42\n"
                      "06 AA DF E2 01 FA C6 AA DF A1 A4 DB\n"
                      "AA DF 87 00 11 22 33 44 55 66 2F 13\n",
                      error)
                      .value();
  std::ostringstream out;
  int bad = sim::decode_capture(Board{8, 1}, Direction::FromPanel, capture, out);
  EXPECT_EQ(bad, 3);
  EXPECT_EQ(
      out.str(),
      "# kind 8, front model 1, frames from the panel, 32 bytes\n"
      "000000  ok            AA DF E2 01 05 39  | remote press 5 (raw 0x05)\n"
      "000006  junk          42 42  | bytes that start no frame\n"
      "000008  filler        06  | filler bytes (the box skips them)\n"
      "000009  ok            AA DF E2 01 FA C6  | remote key byte 0xFA (release of raw 0x05)\n"
      "000015  BAD CHECKSUM  AA DF A1 A4 DB  | checksum 0xDB, expected 0xDA: status frame, mode report: sleep\n"
      "000020  ok            AA DF 87 00 11 22 33 44 55 66 2F  | EEPROM read reply 11 22 33 44 55 66\n"
      "000031  junk          13  | bytes that start no frame\n"
      "# 3 frames, 3 bad\n");
}

TEST(Decoder, RawBytesAreTakenAsTheyAre) {
  std::string raw("\x20\x04\x80\xA4", 4);
  std::string error;
  EXPECT_EQ(hs(sim::read_capture_bytes(raw, error).value()), "20 04 80 A4");
}

// ---- Options ----

std::string option_error(std::vector<const char *> args) {
  args.insert(args.begin(), "front_sim");
  sim::Options o;
  std::string error;
  EXPECT_FALSE(sim::parse_options(static_cast<int>(args.size()), args.data(), o, error));
  return error;
}

TEST(Options, BoardsModelsAndCommand) {
  std::vector<const char *> args{"front_sim", "-b", "ZB52S_S",    "-m", "2",       "--devices",
                                 "0x05",      "--", "front_test", "-p", "IR_KALVO"};
  sim::Options o;
  std::string error;
  ASSERT_TRUE(sim::parse_options(static_cast<int>(args.size()), args.data(), o, error)) << error;
  EXPECT_EQ(o.board.kind, 5);
  EXPECT_EQ(o.board.model, 2);
  EXPECT_EQ(o.controller.devices, 5);
  EXPECT_EQ(o.command, (std::vector<std::string>{"front_test", "-p", "IR_KALVO"}));
  EXPECT_EQ(*sim::parse_board_kind("ZB70"), 2);
  EXPECT_EQ(*sim::parse_board_kind("ZB72K"), 1);
  EXPECT_EQ(*sim::parse_board_kind("8"), 8);
  EXPECT_FALSE(sim::parse_board_kind("9").has_value());
}

TEST(Options, BadOptionsAreNamed) {
  EXPECT_EQ(option_error({"--board", "ZB31"}),
            "unknown board \"ZB31\" (ZB50, ZB70, ZB72K, ZB52S_S or a kind 1-8)");
  EXPECT_EQ(option_error({"-m", "3"}), "option -m: \"3\" is not a number from 1 to 2");
  EXPECT_EQ(option_error({"--log"}), "option --log needs a value");
  EXPECT_EQ(option_error({"--frobnicate"}), "unknown option \"--frobnicate\"");
  EXPECT_EQ(option_error({"--dir", "up"}),
            "option --dir: \"up\" is neither to-panel nor from-panel");
  EXPECT_EQ(option_error({"--"}), "nothing to run after --");
}

TEST(Options, HelpDocumentsEveryOptionScriptCommandAndKey) {
  const std::string help = sim::help_text();
  for (const char *word : {"--board",
                           "--model",
                           "--script",
                           "--log",
                           "--capture",
                           "--view",
                           "--identity",
                           "--devices",
                           "--status-reply",
                           "--gap",
                           "--grace",
                           "--decode",
                           "--dir",
                           "--for-real",
                           "--help",
                           "wait DURATION",
                           "remote KEY",
                           "front KEY",
                           "remote press KEY",
                           "remote release KEY",
                           "mode sleep|normal|off",
                           "raw HEX",
                           "expect \"TEXT\"",
                           "quit",
                           "Enter",
                           "PgUp",
                           "q or Ctrl-C",
                           "front POWER",
                           "mode report: sleep"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}

}  // namespace
