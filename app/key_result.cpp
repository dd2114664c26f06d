// How a MainGetKey result reads, for the key echo and the service's key lines.
#include "front_panel.h"
#include "front_test.h"

namespace {

constexpr unsigned kResultMask = 0xFFFF;

}  // namespace

KeyResult unpack_key_result(int value) {
  const unsigned v = static_cast<unsigned>(value) & kResultMask;
  const unsigned event = v >> FRONTPANEL_EVENT_SHIFT;
  return {static_cast<int>(v & FRONTPANEL_CODE_MASK), (event & FRONTPANEL_EVENT_RELEASE) == 0,
          (event & FRONTPANEL_EVENT_SIDE) == FRONTPANEL_SIDE_REMOTE};
}
