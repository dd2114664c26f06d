// front_ctl: one request to front_paneld from a script; `front_ctl keys`
// streams key lines until interrupted.
#include <errno.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "service/defaults.h"
#include "service/request.h"

namespace {

constexpr int kOk = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;
// The limit holds for each read of the socket, and read_line reads one byte at a time, so it
// starts again with every byte that arrives.
constexpr timeval kReplyWait{10, 0};
constexpr timeval kNoWait{0, 0};  // as SO_RCVTIMEO: wait for ever
// Larger than the 384 bytes in which the service builds its state and version replies; read_line
// fails on a line that does not fit.
constexpr size_t kReplyMax = 512;

constexpr char kHelp[] =
    "Usage: front_ctl [--socket PATH] REQUEST...\n"
    "Send one request to front_paneld and print its answer.\n"
    "\n"
    "The words form one request line; a word with a blank, quote or backslash (or an\n"
    "empty one) is quoted: front_ctl text \"UPD 45%\" sends text \"UPD 45%\" keep.\n"
    "  text TEXT [PRIORITY]   keep TEXT on the display until replaced or cleared\n"
    "  clear [PRIORITY]       remove the kept text of that priority (default 0)\n"
    "  keys                   print each key line as it comes, until interrupted\n"
    "  state, version, led, icon, brightness, display, clock sync, sleep, wake,\n"
    "  power-off: as in front_paneld's protocol\n"
    "\n"
    "Options:\n"
    "  -s, --socket PATH  the socket (else $FRONT_PANEL_SOCKET, else /run/front_paneld.sock)\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n"
    "\n"
    "Exit status: 0 on ok (data on standard output), 1 on err (reason on standard\n"
    "error), no answer within 10 s or the service gone, 2 on usage.\n";

// write may take only part of the text, so the loop goes on from where it stopped. An interrupted
// write is tried again; any other failure drops the rest silently.
void put(int fd, const char *text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = write(fd, text, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

// Returns the exit status, so main can report and leave in one statement.
int usage(const char *why) {
  put(2, "front_ctl: ");
  put(2, why);
  put(2, "\nUsage: front_ctl [--socket PATH] REQUEST...\n");
  return kUsage;
}

// An empty word needs quotes because it would otherwise vanish between the blanks of the line.
bool needs_quotes(const char *word) {
  if (word[0] == '\0') return true;
  return std::strpbrk(word, " \t\"\\") != nullptr;
}

// The request line from the words; false when it would be too long.
bool build_line(int count, char *const words[], char *line, size_t room) {
  size_t n = 0;
  auto add = [&](char c) {
    if (n + 2 > room) return false;
    line[n++] = c;
    return true;
  };
  for (int i = 0; i < count; ++i) {
    if (i > 0 && !add(' ')) return false;
    const bool quoted = needs_quotes(words[i]);
    if (quoted && !add('"')) return false;
    for (const char *p = words[i]; *p != '\0'; ++p) {
      // Quotes and backslashes inside a word get a backslash in front: the word a "b" goes out as
      // "a \"b\"".
      if ((*p == '"' || *p == '\\') && !add('\\')) return false;
      // A newline would end the request early and turn the rest of the word into a second one.
      if (*p == '\n' || !add(*p)) return false;
    }
    if (quoted && !add('"')) return false;
  }
  // front_ctl leaves as soon as it has its answer: its text must stay.
  const bool text = count > 0 && std::strcmp(words[0], "text") == 0;
  // The count must pass 2 so that `front_ctl text keep` shows the word "keep": it is sent as `text
  // keep keep`. With `text HELLO 3 keep` the last word is already the flag and nothing is added.
  const bool kept = count > 2 && std::strcmp(words[count - 1], "keep") == 0;
  if (text && !kept) {
    for (const char *p = " keep"; *p != '\0'; ++p)
      if (!add(*p)) return false;
  }
  line[n++] = '\n';
  line[n] = '\0';
  return true;
}

// Returns a connected socket that the caller owns, or -1 with nothing left open.
int connect_to(const char *path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path as long as sun_path is refused too, which leaves at least one zero byte of the cleared
  // address to end it.
  if (std::strlen(path) >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path, std::strlen(path));
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) return fd;
  close(fd);
  return -1;
}

// Reads one line into `line`; false on end, error or the socket's time-out.
bool read_line(int fd, char *line, size_t room) {
  size_t n = 0;
  // One byte at a time, so nothing after the newline is taken from the socket and the next call
  // starts at the next line. One place is kept for the NUL.
  while (n + 1 < room) {
    char c;
    const ssize_t got = read(fd, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    line[n++] = c;
    if (c == '\n') break;
  }
  line[n] = '\0';
  return n > 0 && line[n - 1] == '\n';
}

// "ok TEXT" prints TEXT; "err REASON" prints the reason on standard error.
int answer(const char *reply) {
  // The character after "ok" is checked so that a longer word starting with "ok" does not count as
  // success. "ok 5" prints "5", and a bare "ok" prints nothing.
  if (std::strncmp(reply, "ok", 2) == 0 && (reply[2] == '\n' || reply[2] == ' ')) {
    if (reply[2] == ' ') put(1, reply + 3);
    return kOk;
  }
  put(2, "front_ctl: ");
  // A reply that is neither ok nor err is printed whole and also counts as refused.
  put(2, std::strncmp(reply, "err ", 4) == 0 ? reply + 4 : reply);
  return kRefused;
}

// The first line answers "keys on" and is read under the reply time-out, which is lifted
// afterwards because keys may be far apart. The stream has no successful end: once a read fails,
// the status is kRefused.
int stream_keys(int fd) {
  char line[kReplyMax];
  if (!read_line(fd, line, sizeof line)) {
    put(2, "front_ctl: no answer from the service\n");
    return kRefused;
  }
  const int status = answer(line);
  if (status != kOk) return status;
  // Each line goes out with its own write, so a pipe sees each key as it comes.
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &kNoWait, sizeof kNoWait);
  while (read_line(fd, line, sizeof line)) put(1, line);
  put(2, "front_ctl: the service went away\n");
  return kRefused;
}

}  // namespace

int main(int argc, char *argv[]) {
  const char *path = std::getenv(paneld::kSocketVariable);
  // An empty variable counts as unset. A --socket option replaces either choice below.
  if (path == nullptr || path[0] == '\0') path = paneld::kDefaultSocket;
  int first = 1;
  // Options are taken only before the first request word, so later words may start with a dash.
  // For a first word that does, "--" ends the options.
  while (first < argc && argv[first][0] == '-') {
    const char *opt = argv[first];
    if (std::strcmp(opt, "-h") == 0 || std::strcmp(opt, "--help") == 0) return put(1, kHelp), kOk;
    if (std::strcmp(opt, "-V") == 0 || std::strcmp(opt, "--version") == 0) {
      put(1, "front_ctl ");
      put(1, paneld::kVersion);
      put(1, "\n");
      return kOk;
    }
    if (std::strcmp(opt, "--") == 0) {
      ++first;
      break;
    }
    if (std::strcmp(opt, "-s") != 0 && std::strcmp(opt, "--socket") != 0)
      return usage("unknown option");
    if (first + 1 >= argc) return usage("--socket needs a path");
    path = argv[first + 1];
    first += 2;
  }
  if (first >= argc) return usage("no request");
  const int count = argc - first;
  const bool keys = count == 1 && std::strcmp(argv[first], "keys") == 0;
  char built[paneld::kLineMax + 2];
  const char *line = built;
  // These two requests bypass build_line. "keys" alone means switching them on, and a bare "clear"
  // names priority 0, since this new connection holds no text of its own to clear.
  if (keys) {
    line = "keys on\n";
  } else if (count == 1 && std::strcmp(argv[first], "clear") == 0) {
    line = "clear 0\n";
  } else if (!build_line(argc - first, argv + first, built, sizeof built)) {
    return usage("request too long, or a word holds a newline");
  }
  const int fd = connect_to(path);
  if (fd < 0) {
    put(2, "front_ctl: cannot reach front_paneld at ");
    put(2, path);
    put(2, "\n");
    return kRefused;
  }
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &kReplyWait, sizeof kReplyWait);
  // A full service answers "err busy" and closes at once: the answer is
  // still to be read when the request can no longer be sent.
  send(fd, line, std::strlen(line), MSG_NOSIGNAL);
  if (keys) return stream_keys(fd);
  char reply[kReplyMax];
  if (!read_line(fd, reply, sizeof reply)) {
    put(2, "front_ctl: no answer from the service\n");
    return kRefused;
  }
  return answer(reply);
}
