#include "decoder.h"

#include <cctype>

#include "commands.h"
#include "reports.h"

namespace sim {

namespace {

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
    if (std::isxdigit(static_cast<unsigned char>(c)) || c == 'x' || c == 'X' || c == ' ' || c == '\t' ||
        c == '\r' || c == '\n' || c == ',' || c == ':')
      continue;
    return false;
  }
  return true;
}

std::string without_comments(const std::string &content) {
  std::string out;
  bool in_comment = false;
  for (char c : content) {
    if (c == '#') in_comment = true;
    if (c == '\n') in_comment = false;
    out += in_comment ? ' ' : c;
  }
  return out;
}

}  // namespace

Bytes read_capture_bytes(const std::string &content) {
  if (!content.empty() && looks_like_hex_text(content)) {
    auto bytes = parse_hex(without_comments(content));
    if (bytes) return *bytes;
  }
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
  if (f.verdict == Verdict::BadCheck)
    meaning = printf_string("checksum 0x%02X, expected 0x%02X: ", f.bytes.back(), f.expected) + meaning;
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
    if (f.verdict != Verdict::Ok && f.verdict != Verdict::Filler) ++bad;
    out << printf_string("%06zu  %-12s  ", f.offset, verdict) << to_hex(f.bytes) << "  | "
        << meaning_of(board, dir, f) << "\n";
  }
  out << printf_string("# %d frames, %d bad\n", frames, bad);
  return bad;
}

}  // namespace sim
