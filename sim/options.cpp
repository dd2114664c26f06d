/*
 * Turns the command line into an Options record and produces the text of --help. parse_options
 * goes through argv once, left to right, and writes values straight into the caller's Options, so
 * a repeated option overrides the earlier one. After a failure the record may be half filled and
 * only the error text counts. Single values are checked as they are read; the check that spans two
 * options waits until the loop is over.
 */
#include "options.h"

#include "keyboard.h"
#include "keys.h"
#include "script.h"

namespace sim {

namespace {

// Upper bounds of --gap and --grace, both inclusive; the defaults are in Options.
constexpr int kMaxGapMs = 1000;
constexpr int kMaxGraceMs = 60000;

// Accepts either form of --identity and leaves `c` untouched when it returns false. A text that
// starts with "version:" is not tried as a tag when its bytes are bad.
bool parse_identity(const std::string &text, ControllerSettings &c) {
  // version:PCB:MICOM in hex gives the version form of the identity reply.
  if (text.rfind("version:", 0) == 0) {
    // The 8 skips "version:". What is left must give exactly two bytes: "version:12:34" stores
    // 0x12 as the PCB version and 0x34 as the controller version.
    auto bytes = parse_hex(text.substr(8));
    if (!bytes || bytes->size() != 2) return false;
    c.identity_version = std::make_pair((*bytes)[0], (*bytes)[1]);
    return true;
  }
  // The limit of 7 is repeated in the error text of --identity and in the help, so the three must
  // change together.
  if (text.empty() || text.size() > 7) return false;
  c.identity_tag = text;
  // Controller::identity_reply prefers the version form whenever it is set, so a tag given after
  // one must clear it or it would have no effect. The other way round nothing needs clearing.
  c.identity_version.reset();
  return true;
}

}  // namespace

// Expects `o` with its defaults in place, since an option that is not given leaves its field
// alone. A word must match an option exactly, with its value as the next word: "--gap 30" works,
// "--gap=30" is an unknown option.
bool parse_options(int argc, const char *const argv[], Options &o, std::string &error) {
  // The key is fixed by the build and no option changes it; the controller compares it with the
  // one in an EEPROM write.
  o.controller.eeprom_write_key = built_eeprom_write_key();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      // Everything after -- is copied as it is, so the command can have options of its own, even a
      // --help, without front_sim acting on them.
      for (int k = i + 1; k < argc; ++k) o.command.emplace_back(argv[k]);
      if (o.command.empty()) {
        error = "nothing to run after --";
        return false;
      }
      break;
    }
    if (arg == "-h" || arg == "--help") {
      // Parsing goes on, so a bad option after --help is still reported as an error instead of the
      // help being shown.
      o.help = true;
      continue;
    }
    if (arg == "--for-real") {
      o.for_real = true;
      continue;
    }
    // Takes the next word and moves `i` on to it; without that step the loop would read the value
    // as an option. The word is taken whatever it looks like: in "--log --device" the log file is
    // named --device.
    auto value = [&](std::string &out) {
      if (i + 1 >= argc) {
        error = "option " + arg + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    // The range, inclusive at both ends, is tested before the cast to int. `out` is written only
    // on success, so a refused number leaves the field as it was.
    auto number = [&](int lo, int hi, int &out) {
      std::string v;
      if (!value(v)) return false;
      auto n = parse_number(v);
      if (!n || *n < lo || *n > hi) {
        error = "option " + arg + ": \"" + v + "\" is not a number from " + std::to_string(lo) +
                " to " + std::to_string(hi);
        return false;
      }
      out = static_cast<int>(*n);
      return true;
    };
    std::string v;
    if (arg == "-b" || arg == "--board") {
      if (!value(v)) return false;
      auto kind = parse_board_kind(v);
      if (!kind) {
        error = "unknown board \"" + v + "\" (ZB50, ZB70, ZB72K, ZB52S_S or a kind 1-8)";
        return false;
      }
      o.board.kind = *kind;
    } else if (arg == "-m" || arg == "--model") {
      if (!number(1, 2, o.board.model)) return false;
    } else if (arg == "-s" || arg == "--script") {
      if (!value(o.script)) return false;
    } else if (arg == "-l" || arg == "--log") {
      if (!value(o.log)) return false;
    } else if (arg == "--capture") {
      if (!value(o.capture)) return false;
    } else if (arg == "--device") {
      if (!value(o.device)) return false;
    } else if (arg == "--decode") {
      if (!value(o.decode)) return false;
    } else if (arg == "--dir") {
      if (!value(v)) return false;
      if (v == "to-panel") {
        o.decode_dir = Direction::ToPanel;
      } else if (v == "from-panel") {
        o.decode_dir = Direction::FromPanel;
      } else {
        error = "option --dir: \"" + v + "\" is neither to-panel nor from-panel";
        return false;
      }
    } else if (arg == "--identity") {
      if (!value(v)) return false;
      if (!parse_identity(v, o.controller)) {
        error = "option --identity: \"" + v +
                "\" is neither a tag of 1 to 7 characters nor version:PP:MM";
        return false;
      }
    } else if (arg == "--devices") {
      // Read into an int because `number` writes one; the range 0 to 255 makes the cast to a byte
      // lossless. The bits add up: HDD and SCART together are 1 + 4 = 5.
      int bits = 0;
      if (!number(0, 255, bits)) return false;
      o.controller.devices = static_cast<uint8_t>(bits);
    } else if (arg == "--status-reply") {
      if (!value(v)) return false;
      if (v != "mode" && v != "ack") {
        error = "option --status-reply: \"" + v + "\" is neither mode nor ack";
        return false;
      }
      // Either way the reply holds the same mode byte; the flag only picks the command it is sent
      // under, in Controller::mode_report.
      o.controller.status_as_ack = v == "ack";
    } else if (arg == "--gap") {
      if (!number(0, kMaxGapMs, o.gap_ms)) return false;
    } else if (arg == "--grace") {
      if (!number(0, kMaxGraceMs, o.grace_ms)) return false;
    } else if (arg == "--view") {
      if (!value(v)) return false;
      if (v != "live" && v != "lines") {
        error = "option --view: \"" + v + "\" is neither live nor lines";
        return false;
      }
      // Without this option the field stays Auto, which neither word can select.
      o.view = v == "live" ? ViewMode::Live : ViewMode::Lines;
    } else {
      error = "unknown option \"" + arg + "\"";
      return false;
    }
  }
  // Tested after the loop because the board may follow the device: in "--device TTY -b ZB52S_S"
  // the infrared kind is not known yet when --device is read. The test also applies with --help or
  // --decode, since they pass through here too.
  if (!o.device.empty() && o.board.uses_ir()) {
    error = "option --device serves a serial line; the infrared kinds use a FIFO of their own";
    return false;
  }
  return true;
}

// Builds one string, which main prints unchanged. The defaults and exit statuses in it are typed
// by hand: a change to the defaults in Options or to main's exit codes must be repeated here.
std::string help_text() {
  std::string s =
      "Usage: front_sim [OPTIONS] [-- COMMAND [ARGS...]]\n"
      "  or:  front_sim --decode FILE [--board B] [--model M] [--dir to-panel|from-panel]\n"
      "\n"
      "A virtual front panel: plays the front-panel controller (or, for the infrared\n"
      "kinds, the infrared driver) on a pty (or a FIFO), shows what the panel displays\n"
      "and presses its keys. With a COMMAND, runs it with FRONT_SERIAL_DEVICE (or\n"
      "FRONT_IR_DEVICE) naming the device, and ends when it ends, with its exit status.\n"
      "The command runs as on a PC, not a box: `sh` and `touch` are stand-ins that\n"
      "only say what the box would run (the standby scripts, say), and the marker\n"
      "files go to a scratch folder, unless FRONT_MARKER_DIR names one or --for-real\n"
      "is given. A `sh` or `touch` first in PATH that is not the system's is kept.\n"
      "Without one, prints the device path on the first line and runs until q, Ctrl-C,\n"
      "SIGTERM or a script's quit.\n"
      "\n"
      "Options:\n"
      "  -b, --board B          board: ZB50 (kind 7), ZB70 (2), ZB72K (1), ZB52S_S (5),\n"
      "                         or a kind 1-8 (default ZB50)\n"
      "  -m, --model M          front model 1 (IR_NEC) or 2 (IR_KALVO) (default 1)\n"
      "  -s, --script FILE      run a key script (below); when it ends, the command is\n"
      "                         ended (SIGTERM) after the grace time, and front_sim\n"
      "                         exits 0 (1 if an expect failed)\n"
      "  -l, --log FILE         write the event log to FILE\n"
      "      --capture FILE     write every byte the box sends to FILE, raw\n"
      "      --device TTY       serve an existing terminal instead of a pty of its own:\n"
      "                         the far end of an emulator's serial port (qemu's\n"
      "                         -serial pty) or a serial adapter wired to a box; its\n"
      "                         settings are made raw; serial kinds only; a hang-up\n"
      "                         ends front_sim, with status 1 while a script runs\n"
      "      --view live|lines  live view redrawn in place (the default on a terminal),\n"
      "                         or one log line per event on standard output\n"
      "      --identity TAG     kind 7: identity reply to command 0x27, a tag of up to\n"
      "                         7 characters (default KOLM) or version:PP:MM (hex PCB\n"
      "                         and controller versions)\n"
      "      --devices BITS     kind 7: device bits for command 0x28 (1 HDD, 2 RF,\n"
      "                         4 SCART; default 0)\n"
      "      --status-reply mode|ack\n"
      "                         kind 7: answer the power status request (20 04 85) with\n"
      "                         a mode report (default) or an acknowledgement\n"
      "      --gap MS           least time between two writes to the box (default 25)\n"
      "      --grace MS         after a script's end, wait MS before ending the command\n"
      "                         (default 1000)\n"
      "      --decode FILE      decode a capture (raw bytes, or hex text with # comments)\n"
      "                         and exit: one line per frame with its meaning and\n"
      "                         checksum verdict, bytes that start no frame marked junk;\n"
      "                         exits 0, 1 if anything was bad, 2 if FILE cannot be\n"
      "                         read or a word of a hex text is no byte\n"
      "      --dir D            for --decode: to-panel (commands from the box, default)\n"
      "                         or from-panel (what the panel sends)\n"
      "      --for-real         give the command this machine's own sh and touch and\n"
      "                         leave FRONT_MARKER_DIR alone: the box's scripts run\n"
      "                         here and the markers land in /tmp when it is unset\n"
      "  -h, --help             this text\n"
      "\n"
      "Script commands (one a line, # starts a comment):\n"
      "  wait DURATION          pause: 500, 500ms or 1.5s\n"
      "  remote KEY [HOLD]      remote-control press, held HOLD (default 100ms), release\n"
      "  front KEY [HOLD]       the same on the panel's own buttons\n"
      "  remote press KEY       press only (front press KEY likewise)\n"
      "  remote release KEY     release only (front release KEY likewise)\n"
      "  mode sleep|normal|off  the controller's report: the box went to sleep, back to\n"
      "                         normal, or is to be switched off (kinds 3, 4, 7, 8)\n"
      "  raw HEX...             bytes written as they are, in one write\n"
      "  expect \"TEXT\" [DURATION]\n"
      "                         wait until the display shows TEXT (default 15s); if it\n"
      "                         does not, end with status 1\n"
      "  quit                   end the command and front_sim (status 0)\n"
      "KEY is a name (case ignored) or a raw code 0xNN. Names: 0-9, POWER, OK, MENU,\n"
      "EXIT, UP, DOWN, LEFT, RIGHT, CH_UP, CH_DN, VOL_UP, VOL_DN, MUTE, INFO, GUIDE,\n"
      "RED, GREEN, YELLOW, BLUE, HOME, PREV, NEXT, PLAY, STOP, FWD, REW, RECORD, DEL,\n"
      "TVRADIO, CHECK, RESOLUTION and others, as far as the board has them.\n"
      "Keys go out as the board's own key frames (kind 7: 11 05 SRC CODE SUM) or\n"
      "infrared records (CE 5F CODE 00, CE 5F FF 00 for the release), each in a write\n"
      "of its own.\n"
      "\n"
      "Keyboard of the live view:\n";
  // The bindings come from the keyboard code itself, so this part of the help follows a change
  // there without an edit here.
  s += keyboard_help();
  // Status 2 is kExitUsage in main.cpp, which main also returns for a capture that is a folder,
  // unreadable or too large.
  s += "\n"
       "Event log: one line per event, \"SECONDS EVENT HEX | MEANING\"; EVENT is start,\n"
       "line, cmd (a command from the box), bad (a bad frame, not acted on), junk,\n"
       "reply, key, report, raw, script, console, note, child or end.\n"
       "\n"
       "Exit status: the command's own when it ends by itself (128+N for signal N);\n"
       "0 when front_sim ended it; 1 when an expect failed; 2 for a bad option or\n"
       "script line; 3 when the device or the command could not be set up.\n";
  return s;
}

}  // namespace sim
