// Start-up sequences: bring each kind's controller into its working state.
#include <unistd.h>

#include <cstdio>

#include "link/link.h"
#include "link/protocol.h"
#include "link/report.h"

namespace {

constexpr unsigned kKind8Pause = 1;        // seconds between the kind-8 start-up frames
constexpr useconds_t kBlankPause = 500000;  // kinds 3, 4: let the blank text settle
constexpr char kTestPattern[] = "012345678901234";
constexpr char kFourBlanks[4] = {' ', ' ', ' ', ' '};

// The first power frame goes out before the descriptor sets are filled, and no reply is read after
// either frame.
void startup_kind34() {
  send_plain_code(proto::kCmdPower34, proto::kPowerInit34);
  register_descriptor();
  send_plain_code(proto::kCmdPower34, proto::kPowerWake34);
}

// Kind 7 answers every start-up command; the answers are only logged.
void startup_kind7_step(uint8_t code, int number, const char *done) {
  // A failed write is reported but does not stop the sequence; the reply wait below still runs.
  if (send_plain_code(proto::kCmdPower7, code) < 0)
    report_write_failure("init_front", number);
  else
    std::printf("%s\n", done);
  // Waits up to 40 ms and takes the answer off the line, so that the next step does not read it as
  // its own.
  frontdev_ack();
}

void startup_kind7() {
  register_descriptor();
  startup_kind7_step(proto::kPowerInit, 1300, "[ZB50] INITIALIZED END");
  startup_kind7_step(proto::kPowerWake, 1309, "[ZB50] SLEEP MODE OFF");
  // The nonzero argument makes this call read its own reply, so no frontdev_ack follows it as it
  // does the next two.
  front_device_check(1);
  display_clock(0);
  frontdev_ack();
  led_onoff(1);
  frontdev_ack();
}

// Reads no reply: the pause alone spaces the frames, and with three of them start-up blocks for
// about three seconds.
void startup_kind8_step(uint8_t code, int number) {
  send_sync_code_reported("init_front", number, proto::kGroupPower, code);
  sleep(kKind8Pause);
}

void startup_kind8() {
  register_descriptor();
  startup_kind8_step(proto::kPowerInit, 1337);
  startup_kind8_step(proto::kPowerWake, 1344);
  front_led_control(4);
  sleep(kKind8Pause);
}

void startup_test_pattern() {
  register_descriptor();
  set_display(kTestPattern);
  network_icon(0);
  action_icon(0);
}

}  // namespace

// Needs front_fd open and below FD_SETSIZE, since FD_SET is undefined outside that range.
void register_descriptor() {
  FD_ZERO(&fdset);
  FD_ZERO(&rset);
  FD_SET(front_fd, &fdset);
}

// Only kinds 7 and 8 honour skip_init; kinds 3 and 4 and the default branch send their frames
// regardless.
void run_startup() {
  switch (finfo.stb) {
    case 3: case 4:
      startup_kind34();
      return;
    case 7:
    case 8:
      // A host that skips the start-up still needs its keys polled.
      if (finfo.skip_init != 0) {
        register_descriptor();
        return;
      }
      if (finfo.stb == 7)
        startup_kind7();
      else
        startup_kind8();
      return;
    default:
      startup_test_pattern();
      return;
  }
}

// Kinds other than 1 to 4 are left as they are, with nothing sent.
void clear_front_display() {
  switch (finfo.stb) {
    case 3: case 4:
      set_display(kFourBlanks);
      usleep(kBlankPause);
      return;
    case 1: case 2:
      set_display("");
      network_icon(0);
      action_icon(0);
      return;
    default:
      return;
  }
}
