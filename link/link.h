// Internal interface of the front link: device channel, frame writers and
// replies. The ground floor: it uses nothing of the floors above.
#pragma once

#include <cstdint>
#include <span>

#include "front_panel.h"
#include "link/board.h"
#include "link/received.h"
#include "link/sites.h"

extern int front_fd;                     // the open device, -1 while none
extern const char ir_device_path[];      // "/dev/ir"
extern const char serial_device_path[];  // "/dev/ttyS1"
extern const char *open_path;            // what frontdev_open opens (finfo.path or its override)

// Device channel.
int frontdev_open();
void install_signal_handlers();
void on_signal(int sig);
bool on_ir_path();
// The path to open: finfo.path, or the override a lab bench or a test names.
const char *device_override();
// The wait sets hold the open device alone (nothing when none is open).
void register_descriptor();
// Waits on the wait sets until the open device has bytes or `wait` is used
// up, and leaves in `wait` the time it did not sleep, so repeated waits
// share one time limit. A device at FD_SETSIZE or above is waited on alone.
bool line_readable(timeval &wait);
// Waits up to `wait_us` on the open device alone, not on the sets a caller
// may have changed: rset is emptied and holds front_fd alone (where it fits
// the set), as the reply wait has always left it. With none open it still
// waits.
bool device_readable(long wait_us);
inline bool readable_now() { return device_readable(0); }

// Frame writers: the only code that knows the frame layouts.
// frontdev_write completes the plain frame in place (checksum at frame[frame[1]-1]).
int frontdev_write(std::span<uint8_t> frame);
int send_varnok_cmd(unsigned group, std::span<const uint8_t> payload);
// Builds command, length, args, checksum in a local buffer and writes it.
int send_plain(uint8_t command, std::span<const uint8_t> args);

// Wrappers that report a failure at the caller's site.
void send_plain_reported(Site site, uint8_t command, std::span<const uint8_t> args);
void send_sync_reported(Site site, unsigned group, std::span<const uint8_t> payload);

// Integer arguments reach the controller as their low 8 bits.
constexpr uint8_t low_byte(int value) { return static_cast<uint8_t>(value); }

// Most requests carry a single code byte.
inline int send_plain_code(uint8_t command, uint8_t code) {
  const uint8_t args[] = {code};
  return send_plain(command, args);
}
void send_plain_code_reported(Site site, uint8_t command, uint8_t code);
void send_sync_code_reported(Site site, unsigned group, uint8_t code);

// Replies shared by frontdev_ack and the key poller.
void report_ack_status(uint8_t status);
void report_identity(std::span<const uint8_t> reply);
void report_devices(uint8_t bits);

// Process state back to a fresh process's, for reset_front_state: each
// beside the state it clears.
void reset_board_state();    // finfo
void reset_channel_state();  // descriptor variables, open_path, saved line settings, signal
                             // handlers
