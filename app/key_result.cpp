// How a MainGetKey result reads, for the key echo and the service's key lines.
#include "front_test.h"

namespace {

constexpr unsigned kCodeMask = 0xFF;
constexpr unsigned kSideShift = 8;
constexpr unsigned kSideMask = 0x0F;
constexpr unsigned kSideRemote = 1;
constexpr unsigned kReleaseShift = 12;
constexpr unsigned kResultMask = 0xFFFF;

}  // namespace

KeyResult unpack_key_result(int value) {
  const unsigned v = static_cast<unsigned>(value) & kResultMask;
  return {static_cast<int>(v & kCodeMask), (v >> kReleaseShift) == 0,
          ((v >> kSideShift) & kSideMask) == kSideRemote};
}
