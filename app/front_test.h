// front_test: the stages of the command, shared by main and the tests.
#pragma once

#include <array>
#include <cstdint>

// The board kind chosen on the command line, -1 until main stores it.
extern int test_stb;

// ---- Command line ----
struct Options {
  int model = -1;  // front model, -1 while no -p chose one
  int stb = -1;    // board kind, -1 while no -m chose one
  int skip = -1;   // start-up skip value handed to init_front
};

// Usage: -h or -v asked for it; BadOption: an unknown letter or a name missing.
enum class ParseResult { Ready, Usage, BadOption, Incomplete };

// Exit status of a command line that starts nothing: asked-for usage is a
// success, anything else a failure a calling script can see.
inline constexpr int kExitUsage = 0;
inline constexpr int kExitInvalid = 2;

// Apply one -p or -m name; false when the name is not one of the table's.
bool apply_protocol(const char *name, Options &options);
bool apply_model(const char *name, Options &options);
// Reads the options with getopt (from the first argument on each call).
ParseResult parse_options(int argc, char *argv[], Options &options);
// The first stage of main: prints the usage and exits (status 0 for -h and
// -v, 2 for a bad or incomplete command line); otherwise stores test_stb and
// starts the panel.
void run_command_line(int argc, char *argv[]);

// ---- Self-test ----
void self_test();

// ---- Key loop and key echo ----
// The names lie end to end in one pool (name_pool.h), each found by its
// offset.
struct KeyName {
  uint16_t code;  // key code handed to the loop for a press
  uint16_t name_at;
  uint16_t front_name_at;
  const char *name() const;        // shown for a remote-control event
  const char *front_name() const;  // shown for a front-panel event
};

inline constexpr int kKeyNameRows = 58;
extern const std::array<KeyName, kKeyNameRows> key_names;
extern const int key_name_count;

// A MainGetKey result taken apart: on kinds 7 and 8 the event kind stands
// above the code, its high half set for a release and its low half naming
// the side (1 the remote); other kinds give the code alone, a press.
struct KeyResult {
  int code;
  bool press;
  bool remote;
};
KeyResult unpack_key_result(int value);

using KeyCallback = int (*)(int code, int pressed, const char *name);

// One key result from the library, named and reported on kind 7; 254 for no
// key or a release.
int get_key_event(KeyCallback callback);
// Prints "GOT KEY: ..." and shows the key on the display.
int show_key(int code, int pressed, const char *name);

// One turn of the key loop: the power key toggles sleep; returns the key.
int key_loop_step(bool &sleeping);
[[noreturn]] void key_loop();
