// front_test, first stage: the command line and the panel's start-up.
#include <unistd.h>

#include <cstdint>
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

// Names in their rows: a pointer in a table costs the box a relocation.
struct ProtocolName {
  char name[9];
  int8_t model;
};

constexpr ProtocolName kProtocols[] = {
    {"IR_NEC", 1},
    {"IR_KALVO", 2},
};

// One table for what -m accepts and what the usage lists: the list is the
// one operators know, and it differs (ZB31S is listed, not accepted; ZB31 and
// ZB52S_S are accepted, not listed). The ZB31 family stands for no board kind yet.
enum class Model : uint8_t { Accepted = 1, Listed = 2, Both = 3 };

struct ModelName {
  char name[8];
  int8_t stb;
  bool full_startup;
  Model is;
};

constexpr bool accepted(const ModelName &m) { return (static_cast<unsigned>(m.is) & 1u) != 0; }
constexpr bool listed(const ModelName &m) { return (static_cast<unsigned>(m.is) & 2u) != 0; }

constexpr ModelName kModels[] = {
    {"ZB31", kNoChoice, false, Model::Accepted},
    {"ZB31S", kNoChoice, false, Model::Listed},
    {"ZB31S_S", kNoChoice, false, Model::Both},
    {"ZB31S_P", kNoChoice, false, Model::Both},
    {"ZB70", 2, false, Model::Both},
    {"ZB72K", 1, false, Model::Both},
    {"ZB52S_S", 5, false, Model::Accepted},
    {"ZB50", 7, true, Model::Both},
};

void print_usage() {
  std::printf("front_test -p PROTOCOL -m MODEL\n\t\tPROTOCOL : IR_KALVO,IR_NEC\n\t\tMODEL\t\t: ");
  const char *separator = "";
  for (const ModelName &model : kModels) {
    if (!listed(model)) continue;
    std::printf("%s%s", separator, model.name);
    separator = ", ";
  }
  std::printf("\n");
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
    if (!accepted(model) || std::strcmp(name, model.name) != 0) continue;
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
      case 'h':
      case 'v': return ParseResult::Usage;
      default: return ParseResult::BadOption;
    }
  }
  if (options.model == kNoChoice || options.stb == kNoChoice) return ParseResult::Incomplete;
  return ParseResult::Ready;
}

void run_command_line(int argc, char *argv[]) {
  Options options;
  switch (parse_options(argc, argv, options)) {
    case ParseResult::Usage: exit_with_usage(kExitUsage);
    case ParseResult::BadOption: exit_with_usage(kExitInvalid);
    case ParseResult::Incomplete: std::printf("Invalid arguments\n"); exit_with_usage(kExitInvalid);
    case ParseResult::Ready: break;
  }
  test_stb = options.stb;
  std::printf("init front+\n");
  init_front(options.model, options.stb, options.skip);
  std::printf("init front-\n");
}
