// The request parser: words, or double-quoted strings with \" and \\ escapes.
#include "service/request.h"

#include <cstring>

namespace paneld {

namespace {

constexpr size_t kMaxWords = 4;

struct Words {
  std::span<const char> word[kMaxWords];
  char quoted[kLineMax + 1];  // unescaped text of the one quoted word
  size_t count = 0;
  bool too_many = false;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A quoted word ends at its closing quote, which must be followed by a blank
// or the end; its text is unescaped into words.quoted.
Refusal take_quoted(std::span<const char> line, size_t &at, Words &words) {
  size_t n = 0;
  for (++at; at < line.size(); ++at) {
    char c = line[at];
    if (c == '"') break;
    if (c == '\\') {
      if (++at == line.size()) return Refusal::Quote;
      c = line[at];
      if (c != '"' && c != '\\') return Refusal::Quote;
    }
    if (n == kLineMax) return Refusal::Quote;
    words.quoted[n++] = c;
  }
  if (at == line.size()) return Refusal::Quote;
  ++at;
  if (at < line.size() && !is_blank(line[at])) return Refusal::Quote;
  if (words.count >= kMaxWords) {
    words.too_many = true;
    return Refusal::Ok;
  }
  words.word[words.count++] = std::span<const char>(words.quoted, n);
  return Refusal::Ok;
}

Refusal split(std::span<const char> line, Words &words) {
  bool quoted_seen = false;
  size_t at = 0;
  while (at < line.size()) {
    if (is_blank(line[at])) {
      ++at;
      continue;
    }
    if (line[at] == '"') {
      if (quoted_seen) return Refusal::Quote;
      quoted_seen = true;
      const Refusal r = take_quoted(line, at, words);
      if (r != Refusal::Ok) return r;
      continue;
    }
    const size_t start = at;
    while (at < line.size() && !is_blank(line[at])) {
      if (line[at] == '"') return Refusal::Quote;
      ++at;
    }
    if (words.count >= kMaxWords) {
      words.too_many = true;
      continue;
    }
    words.word[words.count++] = line.subspan(start, at - start);
  }
  return Refusal::Ok;
}

bool is(std::span<const char> word, const char *name) {
  const size_t n = std::strlen(name);
  return word.size() == n && std::memcmp(word.data(), name, n) == 0;
}

// Decimal, or hexadecimal after 0x; at most `max`.
bool number_of(std::span<const char> word, int max, int &out) {
  int base = 10;
  size_t at = 0;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    base = 16;
    at = 2;
  }
  if (at == word.size()) return false;
  long value = 0;
  for (; at < word.size(); ++at) {
    const char c = word[at];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return false;
    value = value * base + digit;
    if (value > max) return false;
  }
  out = static_cast<int>(value);
  return true;
}

bool on_off(std::span<const char> word, bool &on) {
  if (is(word, "on")) return on = true, true;
  if (is(word, "off")) return on = false, true;
  return false;
}

constexpr const char *kIconNames[] = {"network", "timer", "green", "red", "mute", "motion"};
static_assert(sizeof kIconNames / sizeof kIconNames[0] == kIconCount);

bool icon_of(std::span<const char> word, Icon &icon) {
  for (size_t i = 0; i < kIconCount; ++i) {
    if (!is(word, kIconNames[i])) continue;
    icon = static_cast<Icon>(i);
    return true;
  }
  return false;
}

// The panel's text: printable ASCII only, so no client can send controller bytes.
Refusal take_text(std::span<const char> word, Request &request) {
  if (word.size() > kTextMax) return Refusal::Text;
  for (char c : word)
    if (c < ' ' || c > '~') return Refusal::Text;
  std::memcpy(request.text, word.data(), word.size());
  request.text[word.size()] = '\0';
  return Refusal::Ok;
}

// text TEXT [PRIORITY] [keep]
Refusal parse_text(const Words &w, Request &r) {
  r.verb = Verb::Text;
  r.number = 0;
  size_t count = w.count;
  r.keep = count >= 3 && is(w.word[count - 1], "keep");
  if (r.keep) --count;
  if (count < 2 || count > 3) return Refusal::Arguments;
  if (count == 3 && !number_of(w.word[2], kPriorityMax, r.number)) return Refusal::Arguments;
  return take_text(w.word[1], r);
}

// clear [PRIORITY]: without one, this client's text; with one, the kept text.
Refusal parse_clear(const Words &w, Request &r) {
  r.verb = Verb::Clear;
  r.number = -1;
  if (w.count == 1) return Refusal::Ok;
  if (w.count == 2 && number_of(w.word[1], kPriorityMax, r.number)) return Refusal::Ok;
  return Refusal::Arguments;
}

Refusal one_number(const Words &w, Request &r, Verb verb) {
  r.verb = verb;
  if (w.count != 2 || !number_of(w.word[1], kByteMax, r.number)) return Refusal::Arguments;
  return Refusal::Ok;
}

Refusal one_switch(const Words &w, Request &r, Verb verb) {
  r.verb = verb;
  if (w.count != 2 || !on_off(w.word[1], r.on)) return Refusal::Arguments;
  return Refusal::Ok;
}

Refusal bare(const Words &w, Request &r, Verb verb) {
  r.verb = verb;
  return w.count == 1 ? Refusal::Ok : Refusal::Arguments;
}

Refusal parse_words(const Words &w, Request &r) {
  const std::span<const char> verb = w.word[0];
  if (is(verb, "text")) return parse_text(w, r);
  if (is(verb, "clear")) return parse_clear(w, r);
  if (is(verb, "led")) return one_number(w, r, Verb::Led);
  if (is(verb, "brightness")) return one_number(w, r, Verb::Brightness);
  if (is(verb, "display")) return one_switch(w, r, Verb::Display);
  if (is(verb, "keys")) return one_switch(w, r, Verb::Keys);
  if (is(verb, "sleep")) return bare(w, r, Verb::Sleep);
  if (is(verb, "wake")) return bare(w, r, Verb::Wake);
  if (is(verb, "power-off")) return bare(w, r, Verb::PowerOff);
  if (is(verb, "state")) return bare(w, r, Verb::State);
  if (is(verb, "version")) return bare(w, r, Verb::Version);
  if (is(verb, "clock")) {
    r.verb = Verb::ClockSync;
    return w.count == 2 && is(w.word[1], "sync") ? Refusal::Ok : Refusal::Arguments;
  }
  if (is(verb, "icon")) {
    r.verb = Verb::Icon;
    if (w.count != 3 || !icon_of(w.word[1], r.icon) || !on_off(w.word[2], r.on))
      return Refusal::Arguments;
    return Refusal::Ok;
  }
  return Refusal::Unknown;
}

}  // namespace

const char *refusal_word(Refusal refusal) {
  switch (refusal) {
    case Refusal::Ok: return "ok";
    case Refusal::Empty: return "empty";
    case Refusal::Unknown: return "unknown-request";
    case Refusal::Arguments: return "bad-arguments";
    case Refusal::Quote: return "bad-quoting";
    case Refusal::Text: return "bad-text";
  }
  return "unknown-request";
}

const char *icon_name(Icon icon) { return kIconNames[static_cast<size_t>(icon)]; }

Refusal parse_request(std::span<const char> line, Request &request) {
  Words words;
  const Refusal r = split(line, words);
  if (r != Refusal::Ok) return r;
  if (words.count == 0) return Refusal::Empty;
  if (words.too_many) {
    const Refusal known = parse_words(words, request);
    return known == Refusal::Unknown ? known : Refusal::Arguments;
  }
  return parse_words(words, request);
}

}  // namespace paneld
