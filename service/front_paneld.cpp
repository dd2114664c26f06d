// front_paneld: owns the front panel and serves it to the box's programs.
#include <fcntl.h>

#include <cstdio>

#include "service/daemon_options.h"
#include "service/defaults.h"
#include "service/lircd_server.h"
#include "service/listener.h"
#include "service/log_fold.h"
#include "service/panel_line.h"
#include "service/script_runner.h"
#include "service/server.h"
#include "service/signals.h"
#include "service/uinput_device.h"

namespace {

// Started with a standard descriptor closed, the socket or the panel's line
// would take its number, and the library's console lines would go into it.
void hold_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) == -1 && open("/dev/null", O_RDWR) != fd) return;
}

}  // namespace

int main(int argc, char *argv[]) {
  hold_standard_descriptors();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  paneld::DaemonOptions options;
  switch (paneld::parse_daemon_options(argc, argv, options)) {
    case paneld::DaemonParse::Help: paneld::print_daemon_help(); return 0;
    case paneld::DaemonParse::Version: std::printf("front_paneld %s\n", paneld::kVersion); return 0;
    case paneld::DaemonParse::Usage: return 2;
    case paneld::DaemonParse::Run: break;
  }
  paneld::install_stop_handlers();
  // The socket first: a second service must not touch a panel the first one owns.
  paneld::Listener listener;
  if (!paneld::open_listener(options.socket, options.group, listener)) return 1;
  if (options.lircd != nullptr && !paneld::open_lircd(options.lircd, options.group)) {
    paneld::close_listener(options.socket, listener);
    return 1;
  }
  paneld::start_folding();
  paneld::take_over_scripts(options.script_limit);
  paneld::open_panel(options);
  // After the panel's start-up, which builds the key map the device declares.
  if (options.uinput) paneld::open_uinput();
  std::fprintf(stderr, "front_paneld: serving %s\n", options.socket);
  const int status = paneld::serve(options, listener);
  paneld::close_uinput();
  paneld::stop_folding(0);
  return status;
}
