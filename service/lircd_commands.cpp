// lircd answers every command with one block: BEGIN, the command echoed as
// written (irsend compares it), SUCCESS or ERROR, optional DATA with a count
// of lines, END. We have no transmitter, so the send verbs fail as they do
// on an lircd whose driver cannot send.
#include "service/lircd_commands.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

namespace paneld {

namespace {

constexpr size_t kWordsMax = 4;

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

  void put(const char *text, size_t n) {
    if (!fits || n > out.size() - size) {
      fits = false;
      return;
    }
    std::memcpy(out.data() + size, text, n);
    size += n;
  }
  void put(const char *text) { put(text, std::strlen(text)); }
  void put(const Word &w) { put(w.text, w.size); }
  void number(size_t n) {
    char digits[24];
    const int len = std::snprintf(digits, sizeof digits, "%zu\n", n);
    put(digits, static_cast<size_t>(len));
  }
  void begin(std::span<const char> line, bool success) {
    put("BEGIN\n");
    put(line.data(), line.size());
    put(success ? "\nSUCCESS\n" : "\nERROR\n");
  }
  size_t end() {
    put("END\n");
    return fits ? size : 0;
  }
};

size_t fail(Block &b, std::span<const char> line, const char *why, const Word *quoted = nullptr) {
  b.begin(line, false);
  b.put("DATA\n1\n");
  b.put(why);
  if (quoted != nullptr) {
    b.put(": \"");
    b.put(*quoted);
    b.put("\"");
  }
  b.put("\n");
  return b.end();
}

const LircdRemote *remote_named(std::span<const LircdRemote> remotes, const Word &name) {
  for (const LircdRemote &r : remotes)
    if (is(name, r.name)) return &r;
  return nullptr;
}

const BoardKey *key_named(const LircdRemote &remote, const Word &name) {
  for (const BoardKey &k : remote.keys)
    if (is(name, k.key->name)) return &k;
  return nullptr;
}

void put_key(Block &b, const BoardKey &k) {
  char line[64];
  const int len = std::snprintf(line, sizeof line, "%016llx %s\n", static_cast<unsigned long long>(k.code), k.key->name);
  b.put(line, static_cast<size_t>(len));
}

size_t list(Block &b, std::span<const char> line, const Words &w, std::span<const LircdRemote> remotes) {
  if (w.count == 1) {
    b.begin(line, true);
    b.put("DATA\n");
    b.number(remotes.size());
    for (const LircdRemote &r : remotes) b.put(r.name), b.put("\n");
    return b.end();
  }
  const LircdRemote *remote = remote_named(remotes, w.word[1]);
  if (remote == nullptr) return fail(b, line, "unknown remote", &w.word[1]);
  if (w.count == 3) {
    const BoardKey *key = key_named(*remote, w.word[2]);
    if (key == nullptr) return fail(b, line, "unknown command", &w.word[2]);
    b.begin(line, true);
    b.put("DATA\n1\n");
    put_key(b, *key);
    return b.end();
  }
  b.begin(line, true);
  b.put("DATA\n");
  b.number(remote->keys.size());
  for (const BoardKey &k : remote->keys) put_key(b, k);
  return b.end();
}

size_t version(Block &b, std::span<const char> line) {
  b.begin(line, true);
  b.put("DATA\n1\n");
  b.put(kLircdVersion);
  b.put("\n");
  return b.end();
}

enum class Act : unsigned char { Version, List, Refuse };

struct Directive {
  const char *name;
  Act act;
  size_t words_max;    // the directive itself included
  const char *refusal; // Refuse: why
};

constexpr Directive kDirectives[] = {
    {"VERSION", Act::Version, 1, nullptr},
    {"LIST", Act::List, 3, nullptr},
    {"SEND_ONCE", Act::Refuse, kWordsMax, "hardware does not support sending"},
    {"SEND_START", Act::Refuse, kWordsMax, "hardware does not support sending"},
    {"SEND_STOP", Act::Refuse, kWordsMax, "hardware does not support sending"},
    {"SET_TRANSMITTERS", Act::Refuse, kWordsMax, "hardware does not support multiple transmitters"},
    // A client must not make the service write files or inject keys.
    {"SET_INPUTLOG", Act::Refuse, kWordsMax, "input log is not kept"},
    {"SIMULATE", Act::Refuse, kWordsMax, "SIMULATE command is disabled"},
    {"DRV_OPTION", Act::Refuse, kWordsMax, "driver takes no options"},
};

}  // namespace

size_t answer_lircd(std::span<const char> line, std::span<const LircdRemote> remotes, std::span<char> out) {
  Block b{out};
  const Words w = split(line);
  if (w.count == 0) return fail(b, line, "bad send packet");
  for (const Directive &d : kDirectives) {
    if (!is(w.word[0], d.name)) continue;
    if (d.act == Act::Refuse) return fail(b, line, d.refusal);
    if (w.count > d.words_max) return fail(b, line, "bad send packet");
    if (d.act == Act::Version) return version(b, line);
    return list(b, line, w, remotes);
  }
  return fail(b, line, "unknown directive", &w.word[0]);
}

size_t format_lircd_key(int code, int count, const char *button, const char *remote, std::span<char> out) {
  const int len = std::snprintf(out.data(), out.size(), "%016llx %02x %s %s\n", static_cast<unsigned long long>(code),
                                static_cast<unsigned>(count), button, remote);
  if (len < 0 || static_cast<size_t>(len) >= out.size()) return 0;
  return static_cast<size_t>(len);
}

}  // namespace paneld
