// The live view: the panel drawn large on the terminal, redrawn in place.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "board.h"
#include "panel.h"

namespace sim {

struct ViewModel {
  const Board &board;
  const PanelState &state;
  std::string device;  // the pty or FIFO path
  std::string line;    // line settings as the box left them
  double seconds = 0;
  const std::deque<std::string> &events;
  const std::deque<std::string> &console;
  std::string script;    // script progress, "" without a script
  std::string last_key;  // the last key or report sent
  bool interactive = false;
};

// The panel's lines: the display drawn large, then LEDs, icons and power.
std::vector<std::string> draw_panel(const ViewModel &model);

class LiveView {
 public:
  void begin();
  void draw(const ViewModel &model);
  void end();

 private:
  int rows_ = 24;
  int cols_ = 80;
  bool started_ = false;
};

}  // namespace sim
