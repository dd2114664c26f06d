// front_paneld's request parser with arbitrary lines. The line sits in a
// buffer of exactly its size, so any read past it is a finding; a request
// that parses must hold only what the protocol allows, and a parsed text,
// quoted again, must parse back to itself.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "service/request.h"

namespace {

using namespace paneld;

void check(bool ok, const char *what) {
  if (ok) return;
  std::fprintf(stderr, "broken invariant: %s\n", what);
  std::abort();
}

void check_request(const Request &r) {
  const size_t n = strnlen(r.text, sizeof r.text);
  check(n <= kTextMax, "text not terminated within its field");
  if (r.verb == Verb::Text) {
    for (size_t i = 0; i < n; ++i)
      check(r.text[i] >= ' ' && r.text[i] <= '~', "text holds a control byte");
    check(r.number >= 0 && r.number <= kPriorityMax, "priority out of range");
  }
  if (r.verb == Verb::Led || r.verb == Verb::Brightness)
    check(r.number >= 0 && r.number <= kByteMax, "byte out of range");
  if (r.verb == Verb::Clear)
    check(r.number >= -1 && r.number <= kPriorityMax, "clear's priority out of range");
  if (r.verb == Verb::Icon) check(static_cast<size_t>(r.icon) < kIconCount, "icon out of range");
}

void round_trip(const Request &r) {
  std::string line = "text \"";
  for (const char *p = r.text; *p != '\0'; ++p) {
    if (*p == '"' || *p == '\\') line += '\\';
    line += *p;
  }
  line += "\" " + std::to_string(r.number);
  Request again;
  check(parse_request(std::span<const char>(line), again) == Refusal::Ok,
        "a quoted text did not parse back");
  check(std::strcmp(again.text, r.text) == 0 && again.number == r.number, "a quoted text changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > kLineMax) return 0;  // the service refuses longer lines before parsing
  std::unique_ptr<char[]> line(new char[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(line.get(), data, size);
  Request r;
  const Refusal refusal = parse_request(std::span<const char>(line.get(), size), r);
  check(std::strcmp(refusal_word(refusal), "") != 0, "refusal without a word");
  if (refusal != Refusal::Ok) return 0;
  check_request(r);
  if (r.verb == Verb::Text) round_trip(r);
  return 0;
}
