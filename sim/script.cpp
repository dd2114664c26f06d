/*
 * Reads a key script and turns each line into a Step that is already checked against the board.
 * parse_script splits a line into words and gives them to a fresh LineParser; the first bad line
 * ends the reading with its file and number in the error. Keys, mode reports and the presence of a
 * display are checked here, so that a mistake shows before anything runs and the simulator can use
 * the steps as they are. describe_step goes the other way, from a step to text for the log.
 */
#include "script.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace sim {

namespace {

// The cap is 86,400,000 ms, which fits an int, so the cast in parse_duration can't overflow.
constexpr int kMaxDurationMs = 24 * 3600 * 1000;

// Words of a line; "quoted text" is one word; '#' outside quotes starts a comment.
bool split_words(const std::string &line, std::vector<std::string> &words, std::string &error) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    // A carriage return counts as a blank, so files with CR LF line ends parse too.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // Like a quote, '#' is special only where a word would begin: OK#1 stays one word.
    if (c == '#') break;
    if (c == '"') {
      size_t end = line.find('"', i + 1);
      if (end == std::string::npos) {
        error = "unterminated quote";
        return false;
      }
      // The text is taken as it stands, without escapes, so it can't hold a quote itself. An empty
      // pair of quotes gives an empty word.
      words.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    words.push_back(line.substr(i, end - i));
    i = end;
  }
  return true;
}

// Parses one line into one step. The words must not be empty, since parse reads the first unasked.
// Each method returns false with the reason in error.
struct LineParser {
  const Board &board;
  std::vector<std::string> w;
  Step step;
  std::string error;

  bool fail(const std::string &what) {
    error = what;
    return false;
  }

  bool key(const std::string &word) {
    auto raw = raw_code_for(board, word);
    if (!raw)
      return fail("no key \"" + word + "\" on this board (a key name, or a raw code as 0xNN)");
    step.raw = *raw;
    step.key = word;
    return true;
  }

  // The second word decides the form: "remote press OK" is a lone press, "remote OK 300ms" a tap
  // with its release 300 ms later. Without a hold time the tap takes 100 ms.
  bool key_step(Source src) {
    step.source = src;
    if (board.dialect() == Dialect::None) return fail("this board takes no keys");
    if (w.size() >= 2 && (w[1] == "press" || w[1] == "release")) {
      if (w.size() != 3) return fail("usage: " + w[0] + " " + w[1] + " KEY");
      step.type = StepType::Key;
      step.press = w[1] == "press";
      return key(w[2]);
    }
    if (w.size() < 2 || w.size() > 3) return fail("usage: " + w[0] + " KEY [HOLD]");
    step.type = StepType::Tap;
    step.ms = kDefaultHoldMs;
    if (w.size() == 3) {
      auto d = parse_duration(w[2]);
      if (!d) return fail("bad hold time \"" + w[2] + "\"");
      step.ms = *d;
    }
    return key(w[1]);
  }

  bool parse() {
    const std::string &cmd = w[0];
    if (cmd == "wait") {
      if (w.size() != 2) return fail("usage: wait DURATION");
      auto d = parse_duration(w[1]);
      if (!d) return fail("bad duration \"" + w[1] + "\"");
      step.type = StepType::Wait;
      step.ms = *d;
      return true;
    }
    if (cmd == "remote") return key_step(Source::Remote);
    if (cmd == "front") return key_step(Source::Front);
    if (cmd == "mode") {
      if (w.size() != 2) return fail("usage: mode sleep|normal|off");
      auto m = parse_mode(w[1]);
      if (!m) return fail("unknown mode \"" + w[1] + "\" (sleep, normal or off)");
      // The encoding is tried now and thrown away; the simulator later takes its result without
      // asking whether there is one.
      if (!encode_mode(board, *m)) return fail("this board sends no mode reports");
      step.type = StepType::Mode;
      step.mode = *m;
      return true;
    }
    if (cmd == "raw") {
      if (w.size() < 2) return fail("usage: raw HEX...");
      std::string all;
      // The blank keeps the digits of neighbouring words apart.
      for (size_t i = 1; i < w.size(); ++i) all += w[i] + " ";
      auto bytes = parse_hex(all);
      if (!bytes || bytes->empty()) return fail("bad hex bytes");
      step.type = StepType::Raw;
      step.bytes = *bytes;
      return true;
    }
    if (cmd == "expect") {
      if (w.size() < 2 || w.size() > 3) return fail("usage: expect \"TEXT\" [DURATION]");
      // Without a display the text could never show, and the step would only run into its
      // time-out.
      if (board.display() == DisplayStyle::None) return fail("this board has no display");
      step.type = StepType::Expect;
      step.text = w[1];
      step.ms = kDefaultExpectMs;
      if (w.size() == 3) {
        auto d = parse_duration(w[2]);
        if (!d) return fail("bad duration \"" + w[2] + "\"");
        step.ms = *d;
      }
      return true;
    }
    if (cmd == "quit") {
      if (w.size() != 1) return fail("quit takes nothing");
      step.type = StepType::Quit;
      return true;
    }
    return fail("unknown command \"" + cmd + "\"");
  }
};

}  // namespace

namespace {

// Digits with at most one point among them: strtod alone would also take
// hexadecimal ("0x10"), exponents, "inf" and leading blanks.
bool plain_decimal(const std::string &s) {
  bool digit = false;
  bool point = false;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      digit = true;
      continue;
    }
    if (c != '.' || point) return false;
    point = true;
  }
  // At least one digit is needed: ".5" and "1." pass, "." and an empty text don't.
  return digit;
}

}  // namespace

std::optional<int> parse_duration(const std::string &text) {
  std::string s = text;
  double scale = 1;
  // "ms" must be tried before "s", since "500ms" ends in both. The size checks leave at least one
  // character, so a bare "s" keeps its letter and is refused below.
  if (s.size() > 2 && s.compare(s.size() - 2, 2, "ms") == 0) {
    s.resize(s.size() - 2);
  } else if (s.size() > 1 && s.back() == 's') {
    s.pop_back();
    scale = 1000;
  }
  if (!plain_decimal(s)) return std::nullopt;
  char *end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (end == nullptr || *end != '\0' || !(v >= 0)) return std::nullopt;
  // "1.5s" becomes 1.5 times 1000, so 1500; a plain "0.4" rounds to 0.
  double ms = std::round(v * scale);
  // Compared while still a double, so that a huge number is refused before the cast.
  if (ms > kMaxDurationMs) return std::nullopt;
  return static_cast<int>(ms);
}

std::optional<Script> parse_script(std::istream &in, const std::string &name, const Board &board,
                                   std::string &error) {
  Script script;
  script.name = name;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so the number matches what an editor shows.
    ++number;
    // A new parser for each line keeps one line's settings out of the next step.
    LineParser p{board, {}, {}, {}};
    if (!split_words(line, p.w, p.error)) {
      error = name + ":" + std::to_string(number) + ": " + p.error;
      return std::nullopt;
    }
    if (p.w.empty()) continue;
    p.step.line = number;
    if (!p.parse()) {
      error = name + ":" + std::to_string(number) + ": " + p.error;
      return std::nullopt;
    }
    script.steps.push_back(p.step);
  }
  return script;
}

std::optional<Script> load_script(const std::string &path, const Board &board, std::string &error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot read the script";
    return std::nullopt;
  }
  return parse_script(in, path, board, error);
}

std::string describe_step(const Step &s) {
  switch (s.type) {
    case StepType::Wait: return printf_string("wait %d ms", s.ms);
    case StepType::Key:
      return printf_string("%s %s %s", source_name(s.source), s.press ? "press" : "release",
                           s.key.c_str());
    case StepType::Tap:
      return printf_string("%s %s (hold %d ms)", source_name(s.source), s.key.c_str(), s.ms);
    case StepType::Mode: return std::string("mode ") + mode_name(s.mode);
    case StepType::Raw: return "raw " + to_hex(s.bytes);
    case StepType::Expect: return printf_string("expect \"%s\" within %d ms", s.text.c_str(), s.ms);
    case StepType::Quit: return "quit";
  }
  return "?";
}

}  // namespace sim
