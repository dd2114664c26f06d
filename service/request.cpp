// The request parser: words, or double-quoted strings with \" and \\ escapes.
#include "service/request.h"

#include <cstring>

#include "service/word_list.h"

namespace paneld {

namespace {

// The longest request, text TEXT PRIORITY keep, has four words.
constexpr size_t kMaxWords = 4;

// The spans point into the request line or into `quoted`, so the line must outlive this, and a
// copy would still point at the first one's buffer.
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
  // `at` comes in on the opening quote and leaves just past the closing one. No NUL is stored: the
  // span carries the length.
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

// Words past the fourth are only noted in too_many and the scan goes on, so a quoting mistake
// later in the line is still the reason given.
Refusal split(std::span<const char> line, Words &words) {
  bool quoted_seen = false;
  size_t at = 0;
  while (at < line.size()) {
    if (is_blank(line[at])) {
      ++at;
      continue;
    }
    if (line[at] == '"') {
      // There is one buffer for unescaped text; a second quoted word would overwrite the first.
      if (quoted_seen) return Refusal::Quote;
      quoted_seen = true;
      const Refusal r = take_quoted(line, at, words);
      if (r != Refusal::Ok) return r;
      continue;
    }
    const size_t start = at;
    while (at < line.size() && !is_blank(line[at])) {
      // A quote may only open a word: ab"c" is refused.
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
  // Refuses an empty quoted word. A bare 0x stays decimal and fails at the x.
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
    // Checked at each digit, so a long row of digits cannot overflow: with a max of 255, value
    // never passes 255 * 16 + 15 = 4095. 0x1F gives 1, then 1 * 16 + 15 = 31.
    if (value > max) return false;
  }
  out = static_cast<int>(value);
  return true;
}

constexpr char kSwitchWords[] = "off\0on\0";

bool on_off(std::span<const char> word, bool &on) {
  const int i = word_index(kSwitchWords, word);
  on = i == 1;
  return i >= 0;
}

// In the order of Icon.
constexpr char kIconNames[] = "network\0timer\0green\0red\0mute\0motion\0";
// A name's place is cast straight to Icon and back, so list and enum must agree in length and
// order; only the length is checked here.
static_assert(word_count(kIconNames) == kIconCount);

bool icon_of(std::span<const char> word, Icon &icon) {
  const int i = word_index(kIconNames, word);
  if (i < 0) return false;
  icon = static_cast<Icon>(i);
  return true;
}

// The panel's text: printable ASCII only, so no client can send controller bytes.
Refusal take_text(std::span<const char> word, Request &request) {
  // request.text has one byte more than kTextMax, for the NUL. An empty quoted text passes.
  if (word.size() > kTextMax) return Refusal::Text;
  for (char c : word)
    if (c < ' ' || c > '~') return Refusal::Text;
  std::memcpy(request.text, word.data(), word.size());
  request.text[word.size()] = '\0';
  return Refusal::Ok;
}

// text TEXT [PRIORITY] [keep]
Refusal parse_text(const Words &w, Request &r) {
  r.number = 0;
  size_t count = w.count;
  // Only a third or fourth word can be the keep mark: `text keep` shows the word keep, while `text
  // 5 keep` keeps the text 5 at priority 0.
  r.keep = count >= 3 && is(w.word[count - 1], "keep");
  if (r.keep) --count;
  if (count < 2 || count > 3) return Refusal::Arguments;
  if (count == 3 && !number_of(w.word[2], kPriorityMax, r.number)) return Refusal::Arguments;
  return take_text(w.word[1], r);
}

// clear [PRIORITY]: without one, this client's text; with one, the kept text.
Refusal parse_clear(const Words &w, Request &r) {
  // Marks a clear without a priority; 0 could not, being a priority itself.
  r.number = -1;
  if (w.count == 1) return Refusal::Ok;
  if (w.count == 2 && number_of(w.word[1], kPriorityMax, r.number)) return Refusal::Ok;
  return Refusal::Arguments;
}

// What follows each verb's word.
enum class Form : uint8_t { Text, Clear, Number, Switch, Icon, Clock, Bare };

// In the order of Verb, a name and a form each.
constexpr char kVerbNames[] =
    "text\0clear\0led\0icon\0brightness\0display\0clock\0sleep\0wake\0power-off\0keys\0state\0version\0";
constexpr Form kForms[] = {
    Form::Text, Form::Clear, Form::Number, Form::Icon,   Form::Number, Form::Switch, Form::Clock,
    Form::Bare, Form::Bare,  Form::Bare,   Form::Switch, Form::Bare,   Form::Bare,
};
static_assert(word_count(kVerbNames) == sizeof kForms / sizeof kForms[0]);
// parse_words casts a name's index to Verb and looks up its form with it, so both lists must end
// at the last Verb. A verb added after Version has to take its place here.
static_assert(sizeof kForms / sizeof kForms[0] == static_cast<size_t>(Verb::Version) + 1);

// Text and Clear have their own parsers and do not come here; the default serves Bare. The count
// is tested first, so no unfilled word is read.
bool arguments_fit(const Words &w, Form form, Request &r) {
  switch (form) {
    case Form::Number: return w.count == 2 && number_of(w.word[1], kByteMax, r.number);
    case Form::Switch: return w.count == 2 && on_off(w.word[1], r.on);
    case Form::Icon: return w.count == 3 && icon_of(w.word[1], r.icon) && on_off(w.word[2], r.on);
    case Form::Clock: return w.count == 2 && is(w.word[1], "sync");
    default: return w.count == 1;
  }
}

// Needs at least one word. `led 5` finds index 2, which is Verb::Led and picks Form::Number, so 5
// lands in r.number.
Refusal parse_words(const Words &w, Request &r) {
  const int verb = word_index(kVerbNames, w.word[0]);
  if (verb < 0) return Refusal::Unknown;
  r.verb = static_cast<Verb>(verb);
  const Form form = kForms[verb];
  if (form == Form::Text) return parse_text(w, r);
  if (form == Form::Clear) return parse_clear(w, r);
  return arguments_fit(w, form, r) ? Refusal::Ok : Refusal::Arguments;
}

// In the order of Refusal.
constexpr char kRefusalWords[] =
    "ok\0empty\0unknown-request\0bad-arguments\0bad-quoting\0bad-text\0";
static_assert(word_count(kRefusalWords) == static_cast<int>(Refusal::Text) + 1);

}  // namespace

const char *refusal_word(Refusal refusal) {
  return word_at(kRefusalWords, static_cast<int>(refusal));
}

const char *icon_name(Icon icon) { return word_at(kIconNames, static_cast<int>(icon)); }

// A refused line may leave `request` partly filled, so it counts only on Ok.
Refusal parse_request(std::span<const char> line, Request &request) {
  Words words;
  const Refusal r = split(line, words);
  if (r != Refusal::Ok) return r;
  if (words.count == 0) return Refusal::Empty;
  if (words.too_many) {
    // Parsed just to tell the reason: an unknown verb stays Unknown, and a known one is Arguments
    // even when its first four words fit, as in `text hi 5 keep more`.
    const Refusal known = parse_words(words, request);
    return known == Refusal::Unknown ? known : Refusal::Arguments;
  }
  return parse_words(words, request);
}

}  // namespace paneld
