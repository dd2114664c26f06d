// Start-up sequences: bring each family's controller into its working state.
#include <unistd.h>

#include <cstdio>

#include "front/front.h"
#include "link/link.h"
#include "link/protocol.h"
#include "link/report.h"

namespace {

constexpr unsigned kSync8Pause = 1;         // seconds between the kind-8 start-up frames
constexpr useconds_t kBlankPause = 500000;  // kinds 3, 4: let the blank text settle
constexpr char kTestPattern[] = "012345678901234";
constexpr char kFourBlanks[4] = {' ', ' ', ' ', ' '};

// Neither send's result is looked at, so a failed write does not stop the sequence.
void start_plain34() {
  send_plain_code(proto::kCmdPower34, proto::kPowerInit34);
  register_descriptor();
  send_plain_code(proto::kCmdPower34, proto::kPowerWake34);
}

// Kind 7 answers every start-up command; the answers are only logged.
void start_plain7_step(uint8_t code, Site site, const char *done) {
  // A negative result is only reported: frontdev_ack still runs, and so does the caller's next
  // step.
  if (send_plain_code(proto::kCmdPower7, code) < 0)
    report_write_failure(site);
  else
    std::printf("%s\n", done);
  frontdev_ack();
}

void start_plain7() {
  register_descriptor();
  start_plain7_step(proto::kPowerInit, site::kStartInit7, "[ZB50] INITIALIZED END");
  start_plain7_step(proto::kPowerWake, site::kStartWake7, "[ZB50] SLEEP MODE OFF");
  front_device_check(1);
  // These commands bypass start_plain7_step, so each needs its own frontdev_ack for the answer.
  display_clock(0);
  frontdev_ack();
  led_onoff(1);
  frontdev_ack();
}

void start_sync8_step(uint8_t code, Site site) {
  send_sync_code_reported(site, proto::kGroupPower, code);
  sleep(kSync8Pause);
}

// Blocks for about three seconds: one pause each after the init, wake and LED commands.
void start_sync8() {
  register_descriptor();
  start_sync8_step(proto::kPowerInit, site::kStartInit8);
  start_sync8_step(proto::kPowerWake, site::kStartWake8);
  front_led_control(4);
  sleep(kSync8Pause);
}

// On sync12 the pattern is brief, since init_front calls clear_front_display next; for
// Family::none it stays.
void startup_test_pattern() {
  register_descriptor();
  set_display(kTestPattern);
  network_icon(0);
  action_icon(0);
}

}  // namespace

void run_startup() {
  // A host that skips the start-up still needs its keys polled.
  if (finfo.skip_init != 0 && traits().honours_skip_init) {
    // Both conditions must hold: a board whose traits do not honour the flag gets its full
    // start-up even with skip_init set.
    register_descriptor();
    return;
  }
  switch (family()) {
    case Family::plain34: start_plain34(); return;
    case Family::plain7: start_plain7(); return;
    case Family::sync8: start_sync8(); return;
    case Family::sync12:
    case Family::infrared:
    case Family::none: startup_test_pattern(); return;
  }
}

// init_front calls this even when run_startup skipped its frames, so plain34 and sync12 are
// blanked either way.
void clear_front_display() {
  switch (family()) {
    case Family::plain34:
      set_display(kFourBlanks);
      usleep(kBlankPause);
      return;
    case Family::sync12:
      set_display("");
      network_icon(0);
      action_icon(0);
      return;
    // Plain7 and sync8 keep whatever their start-up left showing.
    default: return;
  }
}
