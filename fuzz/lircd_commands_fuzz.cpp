// front_paneld's lircd command parser with arbitrary lines. The line sits in
// a buffer of exactly its size, so any read past it is a finding; every
// answer must be one whole block that echoes the line and counts its data.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "service/lircd_commands.h"

namespace {

using namespace paneld;

void check(bool ok, const char *what) {
  if (ok) return;
  std::fprintf(stderr, "broken invariant: %s\n", what);
  std::abort();
}

const BoardKey kRemoteKeys[] = {{0x17, linux_key_of(0x17, true)}, {0x1A, linux_key_of(0x1A, true)}};
const BoardKey kFrontKeys[] = {{0x1A, linux_key_of(0x1A, false)}};
const LircdRemote kRemotes[] = {{"REMOTE", kRemoteKeys}, {"FRONT", kFrontKeys}};

// The service hands over lines of at most this, without their newline.
constexpr size_t kLineMax = 256;

void check_block(const std::string &line, const std::string &block) {
  const std::string head = "BEGIN\n" + line + "\n";
  check(block.compare(0, head.size(), head) == 0, "the block does not echo the line");
  std::string rest = block.substr(head.size());
  check(rest.rfind("SUCCESS\n", 0) == 0 || rest.rfind("ERROR\n", 0) == 0,
        "neither SUCCESS nor ERROR");
  rest = rest.substr(rest.find('\n') + 1);
  if (rest.rfind("DATA\n", 0) == 0) {
    rest = rest.substr(5);
    const size_t n = std::strtoul(rest.c_str(), nullptr, 10);
    rest = rest.substr(rest.find('\n') + 1);
    for (size_t i = 0; i < n; ++i) {
      const size_t nl = rest.find('\n');
      check(nl != std::string::npos, "fewer data lines than counted");
      rest = rest.substr(nl + 1);
    }
  }
  check(rest == "END\n", "the block does not end where its count says");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > kLineMax || std::memchr(data, '\n', size) != nullptr) return 0;
  std::unique_ptr<char[]> line(new char[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(line.get(), data, size);
  char out[2048];
  const size_t n = answer_lircd(std::span<const char>(line.get(), size), kRemotes, out);
  check(n > 0, "a block did not fit a buffer made for the largest");
  check_block(std::string(line.get(), size), std::string(out, n));
  return 0;
}
