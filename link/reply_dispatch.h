// The 40 ms reply wait's reading of what the controller answers: the first
// byte of the reply area names it, nothing else is checked. Key polling
// finds the same replies among its frames, through the plain key dialects.
#pragma once

#include <cstdint>
#include <span>

enum class ReplyIs : uint8_t {
  acknowledgement,  // 0x10: status in byte 2
  mode_report,      // 0x12: mode in byte 2
  identity,         // 0x13
  device_report,    // 0x14: fitted devices in byte 2
  unknown,
};

struct Reply {
  ReplyIs is;
  uint8_t head;    // byte 0
  uint8_t status;  // byte 2: status, mode or device bits
};

// `area` is a read in a zeroed area: bytes past the read are 0.
Reply reply_of(std::span<const uint8_t> area);

// The console lines and marker files of an acknowledgement, identity or
// device report; other replies have none here.
void report_reply(const Reply &reply, std::span<const uint8_t> area);
