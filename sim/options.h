// front_sim's command line.
#pragma once

#include <string>
#include <vector>

#include "board.h"
#include "panel.h"

namespace sim {

enum class ViewMode { Auto, Live, Lines };

struct Options {
  Board board;
  std::string script;
  std::string log;
  std::string capture;
  std::string decode;
  std::string device;  // serve this terminal instead of a pty of our own
  Direction decode_dir = Direction::ToPanel;
  ControllerSettings controller;
  int gap_ms = 25;
  int grace_ms = 1000;
  ViewMode view = ViewMode::Auto;
  bool help = false;
  bool for_real = false;             // the command gets this machine's sh, touch and /tmp
  std::vector<std::string> command;  // after "--"
};

// False with `error` naming the bad option; exit status 2 then.
bool parse_options(int argc, const char *const argv[], Options &options, std::string &error);
std::string help_text();

}  // namespace sim
