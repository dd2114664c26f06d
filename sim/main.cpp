// front_sim: the virtual front panel. See front_sim --help.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "decoder.h"
#include "options.h"
#include "script.h"
#include "simulator.h"

namespace {

constexpr int kExitUsage = 2;

int decode(const sim::Options &options) {
  std::ifstream in(options.decode, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "front_sim: cannot read %s\n", options.decode.c_str());
    return kExitUsage;
  }
  std::stringstream content;
  content << in.rdbuf();
  sim::Bytes bytes = sim::read_capture_bytes(content.str());
  return sim::decode_capture(options.board, options.decode_dir, bytes, std::cout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char *argv[]) {
  sim::Options options;
  std::string error;
  if (!sim::parse_options(argc, argv, options, error)) {
    std::fprintf(stderr, "front_sim: %s (see front_sim --help)\n", error.c_str());
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(sim::help_text().c_str(), stdout);
    return 0;
  }
  if (!options.decode.empty()) return decode(options);
  std::optional<sim::Script> script;
  if (!options.script.empty()) {
    script = sim::load_script(options.script, options.board, error);
    if (!script) {
      std::fprintf(stderr, "front_sim: %s\n", error.c_str());
      return kExitUsage;
    }
  }
  sim::Simulator simulator(options, std::move(script));
  return simulator.run();
}
