// front_paneld: owns the front panel and serves it to the box's programs.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "service/board_display.h"
#include "service/daemon_options.h"
#include "service/defaults.h"
#include "service/lcdproc_session.h"
#include "service/lircd_server.h"
#include "service/listener.h"
#include "service/log_fold.h"
#include "service/panel_line.h"
#include "service/say.h"
#include "service/script_runner.h"
#include "service/server.h"
#include "service/signals.h"
#include "service/tcp_listener.h"
#include "service/uinput_device.h"

namespace {

// Started with a standard descriptor closed, the socket or the panel's line
// would take its number, and the library's console lines would go into it.
void hold_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) == -1 && open("/dev/null", O_RDWR) != fd) return;
}

// LCDproc's port, -1 when not asked for; false when it was and cannot be served.
bool open_lcdproc(const paneld::DaemonOptions &options, int &fd) {
  fd = -1;
  if (!options.lcdproc) return true;
  const paneld::DisplaySize size = paneld::display_size(options.stb);
  if (size.width == 0) {
    paneld::say("board kind %d has no display for LCDproc's clients", options.stb);
    return false;
  }
  paneld::start_lcdproc(options.stb, size);
  fd = paneld::open_tcp_listener(options.lcdproc_address);
  return fd >= 0;
}

}  // namespace

int main(int argc, char *argv[]) {
  hold_standard_descriptors();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  paneld::DaemonOptions options;
  switch (paneld::parse_daemon_options(argc, argv, options)) {
    case paneld::DaemonParse::Help: paneld::print_daemon_help(); return 0;
    case paneld::DaemonParse::Version:
      std::fprintf(stdout, "front_paneld %s\n", paneld::kVersion);
      return 0;
    case paneld::DaemonParse::Usage: return 2;
    case paneld::DaemonParse::Run: break;
  }
  paneld::install_stop_handlers();
  // The socket first: a second service must not touch a panel the first one owns.
  paneld::Listener listener;
  if (!paneld::open_listener(options.socket, options.group, listener)) return 1;
  int lcdproc_fd = -1;
  if (!open_lcdproc(options, lcdproc_fd) ||
      (options.lircd != nullptr && !paneld::open_lircd(options.lircd, options.group))) {
    if (lcdproc_fd >= 0) close(lcdproc_fd);
    paneld::close_listener(options.socket, listener);
    return 1;
  }
  paneld::start_folding();
  paneld::take_over_scripts(options.script_limit);
  paneld::open_panel(options);
  // After the panel's start-up, which builds the key map the device declares.
  if (options.uinput) paneld::open_uinput();
  paneld::say("serving %s", options.socket);
  if (lcdproc_fd >= 0)
    paneld::say("serving LCDproc's clients on port %u",
                static_cast<unsigned>(options.lcdproc_address.port));
  const int status = paneld::serve(options, listener, lcdproc_fd);
  paneld::stop_scripts();
  if (lcdproc_fd >= 0) close(lcdproc_fd);
  paneld::close_uinput();
  paneld::stop_folding(0);
  return status;
}
