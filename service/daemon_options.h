// front_paneld's command line.
#pragma once

#include "service/tcp_listener.h"

namespace paneld {

struct DaemonOptions {
  int model = 1;  // front model; -p may change it
  int stb = -1;   // board kind; -m must choose one
  int skip = -1;  // start-up skip value handed to init_front
  const char *socket = nullptr;
  const char *group = nullptr;
  int script_limit = 30;  // seconds a standby or wake-up script may run
  bool lcdproc = false;   // serve LCDproc's clients too, on lcdproc_address
  TcpAddress lcdproc_address;
  const char *lircd = nullptr;  // lircd's socket to serve, if any
  bool uinput = false;          // the panel as a kernel input device
};

enum class DaemonParse { Run, Help, Version, Usage };

DaemonParse parse_daemon_options(int argc, char *argv[], DaemonOptions &options);
void print_daemon_help();

}  // namespace paneld
