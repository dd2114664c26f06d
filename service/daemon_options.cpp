/*
 * Turns front_paneld's argument vector into a DaemonOptions and prints its usage and help texts.
 * The parser walks the options in the order given, so a later one overrides an earlier one, and
 * passes values that need checking to small helpers that leave the options as they were when they
 * refuse. The first refused option ends the parse with a usage result. Help and version also end
 * it at once, before the check for a board, so both work without -m. Only a Run result promises a
 * board kind and a socket path.
 */
#include "service/daemon_options.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>

#include "front_panel.h"
#include "front_test.h"
#include "service/decimal.h"
#include "service/defaults.h"
#include "service/front_ends.h"
#include "service/say.h"

namespace paneld {

namespace {

// A colon marks a letter that takes a value. The letters are also the values in kLong, so both
// spellings of an option reach the same case in the parser.
constexpr char kShort[] = "p:m:s:g:t:l:hV";
// Long options alone: values no short option takes.
constexpr int kLircdOption = 0x100, kUinputOption = 0x101;
// An option whose front-end is not built is absent here, so getopt_long rejects it as unknown. The
// row of nulls ends the table and must stay last.
constexpr option kLong[] = {
    {"protocol", required_argument, nullptr, 'p'},
    {"model", required_argument, nullptr, 'm'},
    {"socket", required_argument, nullptr, 's'},
    {"group", required_argument, nullptr, 'g'},
    {"script-limit", required_argument, nullptr, 't'},
    {"lcdproc", required_argument, nullptr, 'l'},
#if FRONT_PANELD_LIRCD
    {"lircd", required_argument, nullptr, kLircdOption},
#endif
#if FRONT_PANELD_UINPUT
    {"uinput", no_argument, nullptr, kUinputOption},
#endif
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};
// The skip value for a board chosen by number; a board chosen by name brings its own from
// apply_model.
constexpr int kFullStartup = 0;

// Reads text[1] only once text[0] is known to be a digit, so an empty string is refused without
// reading past its end. "12" fails on its second character, and `out` changes only on success.
bool single_digit(const char *text, int min, int max, int &out) {
  if (text[0] < '0' || text[0] > '9' || text[1] != '\0') return false;
  const int v = text[0] - '0';
  if (v < min || v > max) return false;
  out = v;
  return true;
}

// A name is tried first, then the number 1 or 2. Only the model is copied from the scratch
// Options, so nothing else apply_protocol may set there reaches the daemon's options.
bool take_protocol(const char *text, DaemonOptions &o) {
  Options choice;
  if (apply_protocol(text, choice)) return o.model = choice.model, true;
  return single_digit(text, 1, 2, o.model);
}

// front_test's names, or the kind's number; a number always runs the start-up.
bool take_model(const char *text, DaemonOptions &o) {
  Options choice;
  if (apply_model(text, choice)) {
    // A name that leaves the board kind negative is refused, since a negative kind means "none
    // chosen" to the parser.
    if (choice.stb < 0) return false;
    o.stb = choice.stb;
    o.skip = choice.skip;
    return true;
  }
  // The digit check lets 0 to 9 through; which of them are real kinds is left to the board facts
  // below, so the list of kinds is not repeated here.
  int kind = -1;
  if (!single_digit(text, 0, 9, kind)) return false;
  // Any front model serves the same kinds.
  if ((frontpanel_board_facts(1, kind) & FRONTPANEL_BOARD_KNOWN) == 0) return false;
  o.stb = kind;
  o.skip = kFullStartup;
  return true;
}

// The help text spells out this bound as 1-3600; change both together.
constexpr int kScriptLimitMax = 3600;

// The bound makes the cast to int lossless. Zero is refused, so the limit cannot be switched off
// this way.
bool take_seconds(const char *text, int &out) {
  long v = 0;
  if (!positive_decimal(text, kScriptLimitMax, v)) return false;
  out = static_cast<int>(v);
  return true;
}

constexpr char kUsage[] =
    "Usage: front_paneld [-p PROTOCOL] -m MODEL|KIND [--socket PATH] [--group NAME]\n"
    "                    [--lcdproc [ADDR:]PORT]\n";

void print_usage_line() { std::fprintf(stderr, "%sTry 'front_paneld --help' for more.\n", kUsage); }

// The help's lines of the front-ends built (service/front_ends.h).
constexpr const char *kLircdHelp =
    kLircdBuilt
        ? "      --lircd PATH         also serve every key on lircd's socket PATH\n"
          "                           (irw, irexec, liblirc_client; mode and group as above)\n"
        : "";
// An empty string when not built, so the help's %s for it prints nothing.
constexpr const char *kUinputHelp =
    kUinputBuilt ? "      --uinput             also make the panel an input device (/dev/uinput)\n"
                 : "";

}  // namespace

// The string options are stored as pointers into argv, not copied, so argv must outlive the
// options.
DaemonParse parse_daemon_options(int argc, char *argv[], DaemonOptions &o) {
  // Zero makes getopt_long start its scan afresh, so an earlier scan in the same process does not
  // matter.
  optind = 0;
  opterr = 1;
  int c;
  while ((c = getopt_long(argc, argv, kShort, kLong, nullptr)) != -1) {
    bool good = true;
    switch (c) {
      case 'p': good = take_protocol(optarg, o); break;
      case 'm': good = take_model(optarg, o); break;
      case 's': o.socket = optarg; break;
      case 'g': o.group = optarg; break;
      case 't': good = take_seconds(optarg, o.script_limit); break;
      // One result serves twice: it turns the LCDproc port on and tells whether the address was
      // good.
      case 'l': good = o.lcdproc = parse_tcp_address(optarg, o.lcdproc_address); break;
      case kLircdOption: o.lircd = optarg; break;
      case kUinputOption: o.uinput = true; break;
      case 'h': return DaemonParse::Help;
      case 'V': return DaemonParse::Version;
      // getopt_long has already printed its own message for an unknown option or a missing value.
      // Clearing optarg keeps the code below from adding a second one.
      default:
        good = false;
        optarg = nullptr;
        break;
    }
    if (!good) {
      if (optarg != nullptr) say("unknown name: %s", optarg);
      print_usage_line();
      return DaemonParse::Usage;
    }
  }
  // getopt_long leaves optind at the first word that is no option. A stray word is reported before
  // a missing board.
  if (optind < argc || o.stb < 0) {
    if (optind < argc)
      say("unexpected argument: %s", argv[optind]);
    else
      say("no board chosen");
    print_usage_line();
    return DaemonParse::Usage;
  }
  if (o.socket == nullptr) o.socket = kDefaultSocket;
  return DaemonParse::Run;
}

// The arguments must follow the order of the %s marks: usage, default socket, then the two
// front-ends' lines.
void print_daemon_help() {
  std::fprintf(
      stdout,
      "%s"
      "Own the set-top box's front panel and serve it to many clients over a Unix socket.\n"
      "\n"
      "It selects the board as front_test does, runs the panel's start-up, then serves\n"
      "one request per line and sends every key to each client that asked for keys.\n"
      "\n"
      "Options:\n"
      "  -p, --protocol PROTOCOL  front model: IR_NEC (1, the default) or IR_KALVO (2)\n"
      "  -m, --model MODEL|KIND   board: ZB70, ZB72K, ZB52S_S, ZB50 or a kind 1-8\n"
      "                           (a kind number runs the kind's full start-up)\n"
      "  -s, --socket PATH        socket to serve (default %s)\n"
      "  -g, --group NAME         group that owns the socket (mode 0660)\n"
      "  -t, --script-limit SECS  stop a standby or wake-up script after SECS\n"
      "                           seconds, 1-3600 (default 30)\n"
      "  -l, --lcdproc [ADDR:]PORT  serve LCDproc's clients (protocol 0.3) on this\n"
      "                           TCP port, on 127.0.0.1 unless an IPv4 ADDR is named\n"
      "%s%s"
      "  -h, --help               show this help and exit\n"
      "  -V, --version            show the version and exit\n"
      "\n"
      "Requests, one a line of at most 256 bytes, each answered 'ok ...' or 'err REASON':\n"
      "  text \"TEXT\" [PRIORITY] [keep], clear [PRIORITY], led CODE, icon NAME on|off,\n"
      "  brightness N, display on|off, clock sync, sleep, wake, power-off, keys on|off,\n"
      "  state, version. After 'keys on': 'key NAME CODE press|release remote|front'.\n"
      "\n"
      "Signals, environment and exit status: see front_paneld(8).\n",
      kUsage, kDefaultSocket, kLircdHelp, kUinputHelp);
}

}  // namespace paneld
