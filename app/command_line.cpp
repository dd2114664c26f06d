// front_test, first stage: the command line and the panel's start-up.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "front_panel.h"
#include "front_test.h"

int test_stb = -1;

namespace {

constexpr char kOptionString[] = "p:m:hv";
constexpr int kNoChoice = -1;
constexpr int kFullStartup = 0;

struct ProtocolName {
  const char *name;
  int model;
};

constexpr ProtocolName kProtocols[] = {
    {"IR_NEC", 1},
    {"IR_KALVO", 2},
};

// The ZB31 family is accepted but stands for no board kind yet.
struct ModelName {
  const char *name;
  int stb;
  bool full_startup;
};

constexpr ModelName kModels[] = {
    {"ZB31", kNoChoice, false},    {"ZB31S_S", kNoChoice, false}, {"ZB31S_P", kNoChoice, false},
    {"ZB70", 2, false},            {"ZB72K", 1, false},           {"ZB52S_S", 5, false},
    {"ZB50", 7, true},
};

// The list is the one operators know; it differs from what -m accepts.
constexpr const char *kUsage[] = {
    "front_test -p PROTOCOL -m MODEL",
    "\t\tPROTOCOL : IR_KALVO,IR_NEC",
    "\t\tMODEL\t\t: ZB31S, ZB31S_S, ZB31S_P, ZB70, ZB72K, ZB50",
};

void print_usage() {
  for (const char *line : kUsage) std::printf("%s\n", line);
}

[[noreturn]] void exit_with_usage(int status) {
  print_usage();
  std::exit(status);
}

}  // namespace

bool apply_protocol(const char *name, Options &options) {
  for (const ProtocolName &protocol : kProtocols) {
    if (std::strcmp(name, protocol.name) != 0) continue;
    options.model = protocol.model;
    return true;
  }
  return false;
}

bool apply_model(const char *name, Options &options) {
  for (const ModelName &model : kModels) {
    if (std::strcmp(name, model.name) != 0) continue;
    if (model.stb != kNoChoice) options.stb = model.stb;
    if (model.full_startup) options.skip = kFullStartup;
    return true;
  }
  return false;
}

ParseResult parse_options(int argc, char *argv[], Options &options) {
  // 0 restarts getopt from scratch, even after a stop inside grouped letters.
  optind = 0;
  int option;
  while ((option = getopt(argc, argv, kOptionString)) != -1) {
    switch (option) {
      case 'p': apply_protocol(optarg, options); break;
      case 'm': apply_model(optarg, options); break;
      case 'h': case 'v': return ParseResult::Usage;
      default: return ParseResult::BadOption;
    }
  }
  if (options.model == kNoChoice || options.stb == kNoChoice) return ParseResult::Incomplete;
  return ParseResult::Ready;
}

void run_command_line(int argc, char *argv[]) {
  Options options;
  switch (parse_options(argc, argv, options)) {
    case ParseResult::Usage:
      exit_with_usage(kExitUsage);
    case ParseResult::BadOption:
      exit_with_usage(kExitInvalid);
    case ParseResult::Incomplete:
      std::printf("Invalid arguments\n");
      exit_with_usage(kExitInvalid);
    case ParseResult::Ready:
      break;
  }
  test_stb = options.stb;
  std::printf("init front+\n");
  init_front(options.model, options.stb, options.skip);
  std::printf("init front-\n");
}
