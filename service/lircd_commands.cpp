// lircd answers every command with one block: BEGIN, the command echoed as
// written (irsend compares it), SUCCESS or ERROR, optional DATA with a count
// of lines, END. We have no transmitter, so the send verbs fail as they do
// on an lircd whose driver cannot send.
#include "service/lircd_commands.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace paneld {

namespace {

constexpr size_t kWordsMax = 4;
// The longest piece formatted at once: a key's line, a refusal.
constexpr size_t kPieceMax = 96;

struct Word {
  const char *text = nullptr;
  size_t size = 0;
};

struct Words {
  Word word[kWordsMax];
  size_t count = 0;  // kWordsMax: that many or more
};

// lircd splits at blanks and tabs alone.
bool white(char c) { return c == ' ' || c == '\t'; }

Words split(std::span<const char> line) {
  Words w;
  size_t i = 0;
  while (w.count < kWordsMax) {
    while (i < line.size() && white(line[i])) ++i;
    if (i == line.size()) break;
    const size_t start = i;
    while (i < line.size() && !white(line[i])) ++i;
    w.word[w.count++] = {line.data() + start, i - start};
  }
  return w;
}

bool is(const Word &w, const char *name) {
  return std::strlen(name) == w.size && strncasecmp(w.text, name, w.size) == 0;
}

// Appends, and remembers when something did not fit.
struct Block {
  std::span<char> out;
  size_t size = 0;
  bool fits = true;

  // Formatted apart, so that a block may fill `out` to its last byte.
  [[gnu::format(printf, 2, 3)]] void put(const char *format, ...) {
    char text[kPieceMax];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0 || static_cast<size_t>(n) >= sizeof text) fits = false;
    raw(text, static_cast<size_t>(n));
  }
  // Bytes as they are: a client's line may hold anything, a NUL too.
  void raw(const char *bytes, size_t n) {
    fits = fits && n <= out.size() - size;
    if (!fits) return;
    std::memcpy(out.data() + size, bytes, n);
    size += n;
  }
  // The head, and DATA with its count of lines.
  void begin(std::span<const char> line, bool success, size_t lines) {
    put("BEGIN\n");
    raw(line.data(), line.size());
    put("\n%s\nDATA\n%zu\n", success ? "SUCCESS" : "ERROR", lines);
  }
  size_t end() {
    put("END\n");
    return fits ? size : 0;
  }
};

size_t fail(Block &b, std::span<const char> line, const char *why, const Word *quoted = nullptr) {
  b.begin(line, false, 1);
  b.put("%s", why);
  if (quoted != nullptr) {
    b.put(": \"");
    b.raw(quoted->text, quoted->size);
    b.put("\"");
  }
  b.put("\n");
  return b.end();
}

static_assert(kLircdLineMax == 256, "the refusal of a long line names the limit");

const LircdRemote *remote_named(std::span<const LircdRemote> remotes, const Word &name) {
  for (const LircdRemote &r : remotes)
    if (is(name, r.name)) return &r;
  return nullptr;
}

void put_key(Block &b, const BoardKey &k) {
  b.put("%016llx %s\n", static_cast<unsigned long long>(k.code), k.key->name());
}

size_t list(Block &b, std::span<const char> line, const Words &w,
            std::span<const LircdRemote> remotes) {
  if (w.count == 1) {
    b.begin(line, true, remotes.size());
    for (const LircdRemote &r : remotes) b.put("%s\n", r.name);
    return b.end();
  }
  const LircdRemote *remote = remote_named(remotes, w.word[1]);
  if (remote == nullptr) return fail(b, line, "unknown remote", &w.word[1]);
  if (w.count == 2) {
    b.begin(line, true, remote->keys.size());
    for (const BoardKey &k : remote->keys) put_key(b, k);
    return b.end();
  }
  for (const BoardKey &k : remote->keys) {
    if (!is(w.word[2], k.key->name())) continue;
    b.begin(line, true, 1);
    put_key(b, k);
    return b.end();
  }
  return fail(b, line, "unknown command", &w.word[2]);
}

size_t version(Block &b, std::span<const char> line) {
  b.begin(line, true, 1);
  b.put("%s\n", kLircdVersion);
  return b.end();
}

enum class Act : unsigned char {
  Version,
  List,
  Send,
  Transmitters,
  InputLog,
  Simulate,
  DriverOption
};

// Names in their rows: a pointer in a table costs the box a relocation.
struct Directive {
  char name[17];
  Act act;
};

constexpr Directive kDirectives[] = {
    {"VERSION", Act::Version},         {"LIST", Act::List},
    {"SEND_ONCE", Act::Send},          {"SEND_START", Act::Send},
    {"SEND_STOP", Act::Send},          {"SET_TRANSMITTERS", Act::Transmitters},
    {"SET_INPUTLOG", Act::InputLog},   {"SIMULATE", Act::Simulate},
    {"DRV_OPTION", Act::DriverOption},
};

// What lircd says where its driver cannot do it. A client must not make the
// service write files or inject keys: the input log and SIMULATE are off.
const char *refusal(Act act) {
  switch (act) {
    case Act::Send: return "hardware does not support sending";
    case Act::Transmitters: return "hardware does not support multiple transmitters";
    case Act::InputLog: return "input log is not kept";
    case Act::Simulate: return "SIMULATE command is disabled";
    case Act::DriverOption: return "driver takes no options";
    case Act::Version:
    case Act::List: break;
  }
  return "";
}

size_t act_on(Block &b, std::span<const char> line, const Words &w, Act act,
              std::span<const LircdRemote> remotes) {
  switch (act) {
    case Act::Version: return w.count > 1 ? fail(b, line, "bad send packet") : version(b, line);
    case Act::List:
      return w.count > 3 ? fail(b, line, "bad send packet") : list(b, line, w, remotes);
    default: return fail(b, line, refusal(act));
  }
}

}  // namespace

size_t answer_lircd(std::span<const char> line, std::span<const LircdRemote> remotes,
                    std::span<char> out) {
  Block b{out};
  const Words w = split(line);
  if (w.count == 0) return fail(b, line, "bad send packet");
  for (const Directive &d : kDirectives)
    if (is(w.word[0], d.name)) return act_on(b, line, w, d.act, remotes);
  return fail(b, line, "unknown directive", &w.word[0]);
}

size_t refuse_long_lircd(std::span<const char> start, std::span<char> out) {
  Block b{out};
  return fail(b, start, "command too long (at most 256 bytes)");
}

size_t format_lircd_key(int code, int count, const char *button, const char *remote,
                        std::span<char> out) {
  const int len = std::snprintf(out.data(), out.size(), "%016llx %02x %s %s\n",
                                static_cast<unsigned long long>(code), static_cast<unsigned>(count),
                                button, remote);
  if (len < 0 || static_cast<size_t>(len) >= out.size()) return 0;
  return static_cast<size_t>(len);
}

}  // namespace paneld
