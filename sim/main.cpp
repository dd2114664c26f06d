// front_sim: the virtual front panel. See front_sim --help.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "decoder.h"
#include "options.h"
#include "script.h"
#include "simulator.h"

namespace {

constexpr int kExitUsage = 2;
constexpr size_t kCaptureMax = size_t{32} << 20;

// A folder opens as a stream on this platform and reads as empty: it is
// named as what it is instead.
bool refuse_folder(const std::string &path, const char *what) {
  std::error_code ignored;
  if (!std::filesystem::is_directory(path, ignored)) return false;
  std::fprintf(stderr, "front_sim: %s %s is a folder\n", what, path.c_str());
  return true;
}

int decode(const sim::Options &options) {
  if (refuse_folder(options.decode, "capture")) return kExitUsage;
  std::ifstream in(options.decode, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "front_sim: cannot read %s\n", options.decode.c_str());
    return kExitUsage;
  }
  // Read whole, so bounded: a capture of megabytes decodes, an endless one
  // (a device, a pipe) is refused.
  std::string content(kCaptureMax + 1, '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  content.resize(static_cast<size_t>(in.gcount()));
  if (content.size() > kCaptureMax) {
    std::fprintf(stderr, "front_sim: %s: over %zu MiB; decode it in parts\n",
                 options.decode.c_str(), kCaptureMax >> 20);
    return kExitUsage;
  }
  // A line per frame of a capture of megabytes: the output goes unsynchronised.
  std::ios::sync_with_stdio(false);
  std::string error;
  const auto bytes = sim::read_capture_bytes(content, error);
  if (!bytes) {
    std::fprintf(stderr, "front_sim: %s: %s\n", options.decode.c_str(), error.c_str());
    return kExitUsage;
  }
  return sim::decode_capture(options.board, options.decode_dir, *bytes, std::cout) == 0 ? 0 : 1;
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
    if (refuse_folder(options.script, "script")) return kExitUsage;
    script = sim::load_script(options.script, options.board, error);
    if (!script) {
      std::fprintf(stderr, "front_sim: %s\n", error.c_str());
      return kExitUsage;
    }
  }
  sim::Simulator simulator(options, std::move(script));
  return simulator.run();
}
