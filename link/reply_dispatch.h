// One dispatcher for what the controller sends unasked or in answer: the
// first byte of a read names it. frontdev_ack and key polling both use it.
#pragma once

#include <cstdint>
#include <span>

enum class ReplyIs : uint8_t {
  acknowledgement,  // 0x10: status in byte 2
  key_data,         // frames for the board's key parser
  mode_report,      // 0x12: mode in byte 2
  identity,         // 0x13
  device_report,    // 0x14: fitted devices in byte 2
  unknown,
  mode_or_key_data,  // only in the table of heads: a mode report by its status byte, else key data
};

// Who reads: the 40 ms reply wait knows replies only; key polling also
// knows which first bytes carry the board's key frames.
enum class Listener : uint8_t { reply_wait, key_poll };

struct Reply {
  ReplyIs is;
  uint8_t head;    // byte 0
  uint8_t status;  // byte 2: status, mode or device bits
};

// `area` is a read in a zeroed area: bytes past the read are 0.
Reply reply_of(std::span<const uint8_t> area, Listener who);

// The bytes of a read behind the reply at its head, by the reply's length
// byte; a length below 3 or beyond the read leaves none.
std::span<const uint8_t> after_reply(std::span<const uint8_t> read);

// The console lines and marker files of an acknowledgement, identity or
// device report; other replies have none here.
void report_reply(const Reply &reply, std::span<const uint8_t> area);
