// Display controls: all segments, on and off, brightness, the clock, the
// character-generator memory, the fan and the version line.
#include <array>
#include <cstdint>
#include <cstdio>

#include "link/link.h"
#include "link/protocol.h"
#include "link/report.h"
#include "panel/panel.h"

namespace {

constexpr size_t kCgPatternBytes = 5;

}  // namespace

void vfd_all_display(int on) {
  switch (finfo.stb) {
    case 7:
      send_display_control(__func__, 3197, proto::kDispAllSegments, on);
      return;
    case 8:
      send_control8(__func__, 3214, proto::kCtlAllSegments, on);
      return;
    default:
      return;
  }
}

// The kind-7 seven-segment variant takes the same frame as vfd_all_display.
void SSegment_all_display(int on) {
  switch (finfo.stb) {
    case 7:
      send_display_control(__func__, 3253, proto::kDispAllSegments, on);
      return;
    default:
      return;
  }
}

void vfd_onoff(int on) {
  switch (finfo.stb) {
    case 7:
      send_display_control(__func__, 3233, proto::kDispOnOff, on);
      return;
    default:
      return;
  }
}

void vfd_brightness_control(int level) {
  switch (finfo.stb) {
    case 7:
      send_display_control(__func__, 3539, proto::kDispBrightness, level);
      return;
    default:
      return;
  }
}

// On kind 7 the clock shares the positions of the text, so the text goes
// first; the clock command follows even if the blanking failed.
void display_clock(int value) {
  switch (finfo.stb) {
    case 7:
      set_display("");
      send_display_control(__func__, 3048, proto::kDispClock, value);
      return;
    case 8:
      send_control8(__func__, 3065, proto::kCtlClock, value);
      return;
    default:
      return;
  }
}

void vfd_cg_ram_save(int index, const unsigned char *pattern) {
  if (reject_null(pattern, __func__, 3296)) return;
  switch (finfo.stb) {
    case 7: {
      std::array<uint8_t, 1 + kCgPatternBytes> args{low_byte(index)};
      for (size_t i = 0; i < kCgPatternBytes; ++i) args[1 + i] = pattern[i];
      send_plain_reported(__func__, 3300, proto::kCmdCgRam, args);
      return;
    }
    default:
      return;
  }
}

void fan_control(int value) {
  switch (finfo.stb) {
    case 7:
      send_plain_code_reported(__func__, 3557, proto::kCmdFan, value < 1 ? proto::kFanOff : proto::kFanOn);
      return;
    default:
      return;
  }
}

void VYFront_version() { std::printf("%s %d\n", __func__, 3788); }
