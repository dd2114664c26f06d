// front_test, second stage: every segment and LED pattern, for the operator's eye.
#include <chrono>
#include <thread>

#include "front_panel.h"
#include "front_test.h"

namespace {

using std::chrono::milliseconds;

struct Pass {
  int display;  // vfd_all_display: 1 lights every segment
  int led;      // front_led_control code
  milliseconds pause;
};

constexpr Pass kPasses[] = {
    {0, 0, milliseconds(500)},  {1, 4, milliseconds(2000)}, {0, 0, milliseconds(500)},
    {1, 2, milliseconds(2000)}, {0, 0, milliseconds(500)},  {1, 6, milliseconds(2000)},
    {0, 0, milliseconds(500)},
};

constexpr int kFinalLed = 7;
constexpr char kBanner[] = "-VFD TEST-";

}  // namespace

void self_test() {
  for (const Pass &pass : kPasses) {
    vfd_all_display(pass.display);
    front_led_control(pass.led);
    std::this_thread::sleep_for(pass.pause);
  }
  front_led_control(kFinalLed);
  vfd_all_display(0);
  set_display(kBanner);
}
