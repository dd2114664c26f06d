/*
 * Turns a capture, raw or written as hex, into a printed listing with one line per item.
 * read_capture_bytes first settles which of the two forms the content has and yields plain bytes;
 * decode_capture then lets scan_all cut them into items and asks meaning_of for the words beside
 * each. Nothing is kept between calls, and a refused hex text is reported through the return value
 * and `error`.
 */
#include "decoder.h"

#include <cctype>
#include <string_view>

#include "commands.h"
#include "reports.h"

namespace sim {

namespace {

// Text is meant as hex text: a raw capture always holds control bytes (the
// length bytes, the 0xAA of a synchronised frame). Comments may hold anything.
bool looks_like_hex_text(const std::string &content) {
  bool in_comment = false;
  for (char c : content) {
    if (in_comment) {
      in_comment = c != '\n';
      continue;
    }
    if (c == '#') {
      in_comment = true;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 0x20 && byte < 0x7F) || c == '\t' || c == '\r' || c == '\n') continue;
    return false;
  }
  return true;
}

// std::isspace is undefined for negative values, so a byte of 0x80 or more has to pass through
// unsigned char first.
bool is_separator(char c) {
  return std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == ':';
}

// The first word of a line that parse_hex refuses.
std::string_view bad_word(std::string_view line) {
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_separator(line[i])) ++i;
    size_t end = i;
    while (end < line.size() && !is_separator(line[end])) ++end;
    const std::string_view word = line.substr(i, end - i);
    if (!word.empty() && !parse_hex(word)) return word;
    i = end;
  }
  return {};
}

// Line by line, each without its comment, so that a bad word is named with
// its line; one pass over the text.
std::optional<Bytes> parse_hex_text(const std::string &content, std::string &error) {
  Bytes out;
  const std::string_view text(content);
  size_t number = 0;
  for (size_t at = 0; at < text.size();) {
    // Blank lines and comment lines count too, so the number agrees with the one an editor shows.
    ++number;
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // Without a '#', find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    const auto bytes = parse_hex(line);
    if (!bytes) {
      error = "line " + std::to_string(number) + ": \"" + std::string(bad_word(line)) +
              "\" is no hex byte";
      return std::nullopt;
    }
    out.insert(out.end(), bytes->begin(), bytes->end());
    at = end + 1;
  }
  return out;
}

}  // namespace

std::optional<Bytes> read_capture_bytes(const std::string &content, std::string &error) {
  if (!content.empty() && looks_like_hex_text(content)) return parse_hex_text(content, error);
  return Bytes(content.begin(), content.end());
}

std::string meaning_of(const Board &board, Direction dir, const Frame &f) {
  switch (f.verdict) {
    case Verdict::Junk: return "bytes that start no frame";
    case Verdict::Filler: return "filler bytes (the box skips them)";
    case Verdict::Truncated: return "frame cut short";
    default: break;
  }
  std::string meaning = dir == Direction::ToPanel ? describe_command(parse_command(board, f.bytes))
                                                  : describe_report(board, f.bytes);
  // A BadCheck frame is whole, so it is decoded like a good one, with both check bytes put in
  // front: the one received, then the one computed.
  if (f.verdict == Verdict::BadCheck)
    meaning =
        printf_string("checksum 0x%02X, expected 0x%02X: ", f.bytes.back(), f.expected) + meaning;
  return meaning;
}

int decode_capture(const Board &board, Direction dir, const Bytes &stream, std::ostream &out) {
  out << "# " << board.title() << ", "
      << (dir == Direction::ToPanel ? "commands to the panel" : "frames from the panel") << ", "
      << stream.size() << " bytes\n";
  int frames = 0, bad = 0;
  for (const Frame &f : scan_all(board, dir, stream)) {
    const char *verdict = verdict_name(f.verdict);
    if (f.verdict == Verdict::Ok) ++frames;
    // Filler counts neither way. The scanner joins neighbouring junk, so one good frame, a run of
    // filler, five junk bytes in a row and one bad checksum give "1 frames, 2 bad".
    if (f.verdict != Verdict::Ok && f.verdict != Verdict::Filler) ++bad;
    out << printf_string("%06zu  %-12s  ", f.offset, verdict) << to_hex(f.bytes) << "  | "
        << meaning_of(board, dir, f) << "\n";
  }
  out << printf_string("# %d frames, %d bad\n", frames, bad);
  return bad;
}

}  // namespace sim
