// The running panel: one loop that reads the box's frames, answers them,
// sends keys on time, and shows it all.
#pragma once

#include <termios.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "child.h"
#include "endpoint.h"
#include "event_log.h"
#include "frames.h"
#include "keyboard.h"
#include "options.h"
#include "panel.h"
#include "sandbox.h"
#include "script.h"
#include "view.h"

namespace sim {

inline constexpr int kExitSetupFailed = 3;

class Simulator {
 public:
  Simulator(const Options &options, std::optional<Script> script);
  ~Simulator();
  // A declared destructor and deleted copies also mean that no move operations are generated, so a
  // Simulator stays at the address where it was built.
  Simulator(const Simulator &) = delete;
  Simulator &operator=(const Simulator &) = delete;

  // Runs until the command ends or the simulator is told to stop; returns the exit status.
  int run();

 private:
  using Clock = std::chrono::steady_clock;
  using Time = Clock::time_point;

  struct Outgoing {
    Time not_before;
    // Empty stands for no deadline. A default Time couldn't say that: it is the clock's epoch,
    // which would compare as long past.
    std::optional<Time> deadline;
    Bytes bytes;
    // Borrowed, not copied: the text must outlive the queued entry, as a string literal does.
    const char *event;
    std::string meaning;
  };

  bool set_up(std::string &error);
  void tear_down();
  int wait_ms() const;
  Time step_wake() const;
  void handle_line_input();
  void line_hung_up();
  void handle_frame(const Frame &frame);
  void handle_signals();
  void handle_keyboard();
  void handle_console();
  void step_script();
  void pump_output();
  void check_line();
  void queue_key(Source src, bool press, uint8_t raw, const std::string &name, Time at);
  void queue_report(Bytes bytes, const char *event, std::string meaning, Time at);
  void do_action(const KeyAction &action);
  bool display_shows(const std::string &text) const;
  void begin_quit(int status, const std::string &why);
  void follow_quit();
  void redraw(bool force = false);
  double seconds(Time t) const;
  // Based on the steady clock, so setting the system time doesn't make it jump.
  double now_s() const { return seconds(Clock::now()); }
  void log(const char *event, const Bytes &bytes, const std::string &meaning);

  // Members are initialised in the order declared here, whatever a constructor's list says, so an
  // initialiser may read only the members above it.
  Options options_;
  Board board_;
  std::optional<Script> script_;
  Controller controller_;
  FrameScanner scanner_;
  EventLog log_;
  std::unique_ptr<Endpoint> endpoint_;
  std::unique_ptr<Sandbox> sandbox_;  // outlives the command
  // Destruction runs in reverse order, so child_ goes before sandbox_, and sandbox_ before
  // endpoint_. Moving child_ above sandbox_ would turn that round.
  std::unique_ptr<Child> child_;
  LiveView view_;
  bool live_ = false;
  bool interactive_ = false;
  termios saved_stdin_{};
  bool stdin_changed_ = false;
  // A plain pointer, unlike the unique_ptr members: destroying the Simulator doesn't close it by
  // itself, so that takes an explicit fclose.
  FILE *capture_ = nullptr;

  Time start_;
  Time last_write_;
  Time last_rx_;
  Time last_line_check_;
  Time last_draw_;
  bool dirty_ = true;
  std::string line_;
  std::deque<Outgoing> replies_;
  std::deque<Outgoing> reports_;
  std::string last_sent_;
  std::deque<std::string> console_;
  std::string console_partial_;

  size_t step_ = 0;
  Time step_due_;
  std::optional<Time> expect_since_;
  std::optional<Time> script_done_;

  bool line_down_ = false;
  bool quitting_ = false;
  bool done_ = false;
  int quit_status_ = 0;
  std::optional<Time> kill_at_;
  std::optional<Time> give_up_at_;
};

}  // namespace sim
