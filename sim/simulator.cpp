/*
 * Plays the panel in one loop: bytes from the line become frames, the controller acts on them, and
 * replies, key presses and script steps go back out. set_up opens the log, signal pipe, line,
 * child and keyboard; run then polls them all and does whatever has come due. Output passes
 * through two queues, replies_ and reports_, which pump_output alone empties, keeping a gap
 * between writes. Ending takes two stages: begin_quit fixes the exit status and asks the child to
 * stop, follow_quit waits for it, and done_ stops the loop.
 */
#include "simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "commands.h"
#include "reports.h"

namespace sim {

namespace {

// Signals reach the loop through a pipe, so that every wait stays a poll.
int g_signal_pipe[2] = {-1, -1};

// Does nothing but write one byte, which is allowed in a signal handler. errno is put back because
// the interrupted code may be about to read it.
void on_signal(int sig) {
  int saved = errno;
  auto b = static_cast<unsigned char>(sig);
  ssize_t ignored = write(g_signal_pipe[1], &b, 1);
  (void)ignored;
  errno = saved;
}

constexpr int kHandledSignals[] = {SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGWINCH};
// How long the line may stay silent before the bytes of an unfinished frame are taken out as they
// are.
constexpr auto kFrameTimeout = std::chrono::milliseconds(100);
constexpr auto kLineCheckEvery = std::chrono::milliseconds(100);
constexpr auto kDrawEvery = std::chrono::milliseconds(50);
// An ending child gets 2 s after SIGTERM, then 1 s more after SIGKILL before the loop stops
// waiting for it.
constexpr auto kTermWait = std::chrono::seconds(2);
constexpr auto kKillWait = std::chrono::seconds(1);
constexpr int kIdleWaitMs = 200;
constexpr size_t kConsoleKept = 50;
constexpr size_t kReadChunk = 256;

}  // namespace

Simulator::Simulator(const Options &options, std::optional<Script> script)
    : options_(options),
      board_(options.board),
      script_(std::move(script)),
      controller_(options.board, options.controller),
      scanner_(options.board, Direction::ToPanel) {}

// run has usually torn down already; tear_down bears being called twice.
Simulator::~Simulator() { tear_down(); }

double Simulator::seconds(Time t) const {
  return std::chrono::duration<double>(t - start_).count();
}

// The live view shows recent events, so each entry also asks for a redraw.
void Simulator::log(const char *event, const Bytes &bytes, const std::string &meaning) {
  log_.event(now_s(), event, bytes, meaning);
  dirty_ = true;
}

// The order matters: the handlers are in place before the child starts, so its SIGCHLD can't be
// missed, and the line is open before the child is told its path. On failure error holds the
// reason.
bool Simulator::set_up(std::string &error) {
  start_ = Clock::now();
  // An hour back, so that the first write doesn't have to wait for the gap.
  last_write_ = start_ - std::chrono::hours(1);
  last_rx_ = last_line_check_ = last_draw_ = start_;
  live_ =
      options_.view == ViewMode::Live || (options_.view == ViewMode::Auto && isatty(STDOUT_FILENO));
  interactive_ = live_ && isatty(STDIN_FILENO);

  if (!options_.log.empty() && !log_.open(options_.log)) {
    error = "cannot write the log " + options_.log + ": " + std::strerror(errno);
    return false;
  }
  // Without a log file the events go to stdout, unless the live view is drawing there.
  if (options_.log.empty() && !live_) log_.use(stdout);
  if (!options_.capture.empty()) {
    // The "e" closes the file on exec, so the child doesn't inherit it.
    capture_ = std::fopen(options_.capture.c_str(), "wbe");
    if (capture_ == nullptr) {
      error = "cannot write the capture " + options_.capture + ": " + std::strerror(errno);
      return false;
    }
  }
  if (pipe2(g_signal_pipe, O_CLOEXEC) != 0) {
    error = "cannot make a pipe";
    return false;
  }
  for (int fd : g_signal_pipe) {
    // Neither end may block: a full pipe must not stall the signal handler, and handle_signals
    // reads until the pipe is empty.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  // Interrupted reads and writes carry on by themselves. poll doesn't: it returns EINTR, which run
  // lets pass.
  sa.sa_flags = SA_RESTART;
  for (int sig : kHandledSignals) sigaction(sig, &sa, nullptr);
  // A write to a line nobody reads then returns an error instead of ending the simulator.
  signal(SIGPIPE, SIG_IGN);

  const bool own = options_.device.empty();
  endpoint_ =
      own ? Endpoint::open(board_.uses_ir(), error) : Endpoint::open_device(options_.device, error);
  if (!endpoint_) return false;
  // With no command, whoever started front_sim reads the path from its first line.
  if (options_.command.empty()) {
    // Flushed at once, since stdout into a pipe is buffered and the reader may be waiting. It must
    // stay ahead of the first log entry, which can go to stdout too.
    std::printf("%s\n", endpoint_->path().c_str());
    std::fflush(stdout);
  }
  log("start", {},
      board_.title() + ", " +
          (board_.uses_ir() ? "infrared FIFO "
           : own            ? "pty "
                            : "device ") +
          endpoint_->path());

  if (!options_.command.empty()) {
    Child::Environment env{{endpoint_->env_name(), endpoint_->path()}};
    if (!options_.for_real) {
      sandbox_ = Sandbox::make(error);
      if (!sandbox_) return false;
      env.insert(env.end(), sandbox_->environment().begin(), sandbox_->environment().end());
      log("note", {}, sandbox_->describe());
    }
    child_ = Child::spawn(options_.command, env, live_, error);
    if (!child_) return false;
    log("child", {},
        "started " + options_.command[0] + " (pid " + std::to_string(child_->pid()) + ") with " +
            endpoint_->env_name() + "=" + endpoint_->path());
  }
  if (interactive_) {
    tcgetattr(STDIN_FILENO, &saved_stdin_);
    termios t = saved_stdin_;
    // Keys arrive one by one and unechoed, and with VMIN and VTIME at 0 a read doesn't wait.
    // Ctrl-C still raises a signal, as ISIG is left alone.
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &t);
    stdin_changed_ = true;
  }
  if (live_) view_.begin();
  step_due_ = Clock::now();
  return true;
}

// Each part clears its own mark once undone, so a second call finds nothing to do.
void Simulator::tear_down() {
  if (stdin_changed_) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_stdin_);
    stdin_changed_ = false;
  }
  if (capture_ != nullptr) {
    std::fclose(capture_);
    capture_ = nullptr;
  }
  for (int &fd : g_signal_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

int Simulator::run() {
  std::string error;
  if (!set_up(error)) {
    std::fprintf(stderr, "front_sim: %s\n", error.c_str());
    if (child_) {
      child_->signal(SIGKILL);
    }
    return kExitSetupFailed;
  }
  while (!done_) {
    // One slot for each possible source: signals, line, keyboard, console. A source that isn't
    // polled this round has the index -1 and is passed over below.
    pollfd fds[4];
    nfds_t n = 0;
    fds[n++] = {g_signal_pipe[0], POLLIN, 0};
    const int line_at = endpoint_->reads() && !line_down_ ? static_cast<int>(n) : -1;
    if (line_at >= 0) fds[n++] = {endpoint_->fd(), POLLIN, 0};
    const int keys_at = interactive_ ? static_cast<int>(n) : -1;
    if (keys_at >= 0) fds[n++] = {STDIN_FILENO, POLLIN, 0};
    const int console_at = child_ && child_->console_fd() >= 0 ? static_cast<int>(n) : -1;
    if (console_at >= 0) fds[n++] = {child_->console_fd(), POLLIN, 0};

    int ready = poll(fds, n, wait_ms());
    // After EINTR the round goes on without looking at revents, which poll hasn't filled in.
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0) {
      if (fds[0].revents) handle_signals();
      if (line_at >= 0 && fds[line_at].revents) handle_line_input();
      if (keys_at >= 0 && fds[keys_at].revents) handle_keyboard();
      if (console_at >= 0 && fds[console_at].revents) handle_console();
    }
    if (scanner_.pending() > 0 && Clock::now() - last_rx_ >= kFrameTimeout)
      for (const Frame &f : scanner_.take(true)) handle_frame(f);
    check_line();
    // Steps run before the output is pumped, so a report queued by a step can leave in the same
    // round.
    if (!quitting_) step_script();
    pump_output();
    // The child ended by itself. What it left on the line and the console is read first, so the
    // log has it ahead of the end, and its exit status becomes ours. While quitting, follow_quit
    // does this and keeps the status already set.
    if (child_ && !quitting_ && child_->reap()) {
      handle_line_input();
      for (const Frame &f : scanner_.take(true)) handle_frame(f);
      handle_console();
      log("child", {}, options_.command[0] + " ended: " + child_->describe());
      quit_status_ = child_->exit_status();
      done_ = true;
    }
    if (quitting_) follow_quit();
    redraw();
  }
  // Forced past the drawing interval, so that the last state isn't left undrawn.
  redraw(true);
  log("end", {}, "exit status " + std::to_string(quit_status_));
  if (live_) view_.end();
  tear_down();
  return quit_status_;
}

// Finds the earliest moment at which the loop has something to do. Whatever run handles by the
// clock needs its line here, or it may be noticed up to 200 ms late.
int Simulator::wait_ms() const {
  Time now = Clock::now();
  Time next = now + std::chrono::milliseconds(kIdleWaitMs);
  auto sooner = [&](Time t) { next = std::min(next, t); };
  if (!replies_.empty()) sooner(replies_.front().not_before);
  // A report needs both its own time and the end of the gap, so the later of the two counts.
  // Reports are kept in time order, which makes the front one enough.
  if (!reports_.empty())
    sooner(std::max(reports_.front().not_before,
                    last_write_ + std::chrono::milliseconds(options_.gap_ms)));
  if (!replies_.empty()) sooner(last_write_ + std::chrono::milliseconds(options_.gap_ms));
  // While quitting the script takes no step: a step due then is not waited for.
  if (script_ && !quitting_ && step_ < script_->steps.size()) sooner(step_wake());
  // Without a command the end of the script ends nothing: no grace to wait out.
  if (script_done_ && child_ && !quitting_)
    sooner(*script_done_ + std::chrono::milliseconds(options_.grace_ms));
  if (scanner_.pending() > 0) sooner(last_rx_ + kFrameTimeout);
  if (kill_at_) sooner(*kill_at_);
  if (give_up_at_) sooner(*give_up_at_);
  if (dirty_ && live_) sooner(last_draw_ + kDrawEvery);
  sooner(last_line_check_ + kLineCheckEvery);
  // The cast rounds down: 35.7 ms becomes 35, so the poll isn't asked to sleep past the due time.
  // A time already past is clamped to 0.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
  return static_cast<int>(std::clamp<long long>(ms, 0, kIdleWaitMs));
}

// An expect under way is met only by a frame from the line, which wakes the
// poll: until then only its time-out is due.
Simulator::Time Simulator::step_wake() const {
  // Once an expect has begun, step_due_ lies in the past; returning it would make the poll come
  // back at once, over and over, until the text shows.
  const Step &s = script_->steps[step_];
  if (s.type == StepType::Expect && expect_since_)
    return *expect_since_ + std::chrono::milliseconds(s.ms);
  return step_due_;
}

// Reads until nothing is left, so it relies on a read that returns when the line is empty instead
// of waiting.
void Simulator::handle_line_input() {
  uint8_t buf[kReadChunk];
  for (;;) {
    ssize_t n = read(endpoint_->fd(), buf, sizeof buf);
    if (n == 0 || (n < 0 && errno == EIO)) {
      line_hung_up();
      return;
    }
    if (n < 0) return;
    // Each arrival restarts the time-out for an unfinished frame.
    last_rx_ = Clock::now();
    if (capture_ != nullptr) {
      // Captured before any scanning, so the file holds the bytes as they came, junk included. The
      // flush keeps it current if the run is cut off.
      std::fwrite(buf, 1, static_cast<size_t>(n), capture_);
      std::fflush(capture_);
    }
    scanner_.feed(buf, static_cast<size_t>(n));
    for (const Frame &f : scanner_.take()) handle_frame(f);
  }
}

void Simulator::line_hung_up() {
  // Only a device served from outside can hang up: our own pty keeps its
  // far end open. Polling a hung-up line would spin, so it is dropped.
  if (line_down_) return;
  line_down_ = true;
  log("note", {}, "the line hung up");
  // Losing the line in the middle of a script is a failure, status 1; with no script, or after its
  // end, the status is 0.
  const bool script_running = script_ && !script_done_;
  if (!quitting_) begin_quit(script_running ? 1 : 0, "the line hung up");
}

void Simulator::handle_frame(const Frame &f) {
  if (f.verdict == Verdict::Junk || f.verdict == Verdict::Filler ||
      f.verdict == Verdict::Truncated) {
    log("junk", f.bytes,
        f.verdict == Verdict::Truncated ? "frame cut short, ignored" : "bytes that start no frame");
    return;
  }
  // Parsed before the check is judged, so that the log can say what a bad frame would have asked
  // for.
  Command cmd = parse_command(board_, f.bytes);
  if (f.verdict == Verdict::BadCheck) {
    log("bad", f.bytes,
        printf_string("checksum 0x%02X, expected 0x%02X: not acted on (", f.bytes.back(),
                      f.expected) +
            describe_command(cmd) + ")");
    return;
  }
  // Only frames whose check held get this far, as the controller expects.
  Reaction r = controller_.apply(cmd);
  std::string meaning = describe_command(cmd);
  if (!r.note.empty()) meaning += " -> " + r.note;
  log("cmd", f.bytes, meaning);
  Time now = Clock::now();
  for (const Reply &reply : r.replies) {
    // The deadline counts from now: with deadline_ms at 50 the reply may go at once and should be
    // out within 50 ms.
    Outgoing o{now, now + std::chrono::milliseconds(reply.deadline_ms), reply.bytes, "reply",
               describe_report(board_, reply.bytes)};
    replies_.push_back(std::move(o));
  }
  // Sent from here where possible, as the box is waiting and the rest of the round could use up
  // the time.
  pump_output();
}

void Simulator::handle_signals() {
  unsigned char sig;
  // Several signals may have come since the last round; each left its own byte.
  while (read(g_signal_pipe[0], &sig, 1) == 1) {
    switch (sig) {
      case SIGCHLD: break;  // reaped in the loop
      case SIGWINCH: dirty_ = true; break;
      default:
        // SIGINT, SIGTERM and SIGHUP end up here. A repeat while already quitting changes nothing.
        if (!quitting_) begin_quit(0, std::string("got signal ") + std::to_string(sig));
        break;
    }
  }
}

void Simulator::handle_keyboard() {
  uint8_t buf[64];
  ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
  if (n <= 0) return;
  for (const KeyAction &a : read_keyboard(buf, static_cast<size_t>(n))) do_action(a);
}

void Simulator::do_action(const KeyAction &a) {
  Time now = Clock::now();
  switch (a.type) {
    case KeyAction::Type::Quit:
      if (!quitting_) begin_quit(0, "quit key");
      return;
    case KeyAction::Type::ModeReport: {
      auto bytes = encode_mode(board_, a.mode);
      if (!bytes) {
        log("note", {}, "this board sends no mode reports");
        return;
      }
      queue_report(*bytes, "report", describe_report(board_, *bytes), now);
      return;
    }
    case KeyAction::Type::PanelKey: {
      auto raw = raw_code_for(board_, a.key);
      if (!raw || board_.dialect() == Dialect::None) {
        log("note", {}, std::string("no key ") + a.key + " on this board");
        return;
      }
      // Press and release are queued together, the release 100 ms later, so the loop never has to
      // remember a key that is held.
      queue_key(a.source, true, *raw, a.key, now);
      queue_key(a.source, false, *raw, a.key, now + std::chrono::milliseconds(kDefaultHoldMs));
      return;
    }
  }
}

void Simulator::handle_console() {
  if (!child_ || child_->console_fd() < 0) return;
  char buf[kReadChunk];
  for (;;) {
    ssize_t n = read(child_->console_fd(), buf, sizeof buf);
    if (n <= 0) return;
    console_partial_.append(buf, static_cast<size_t>(n));
    size_t nl;
    // Text without its newline waits in console_partial_ for the next read: "ab\ncd" logs "ab" and
    // keeps "cd".
    while ((nl = console_partial_.find('\n')) != std::string::npos) {
      std::string line = console_partial_.substr(0, nl);
      console_partial_.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      log("console", {}, line);
      console_.push_back(line);
      if (console_.size() > kConsoleKept) console_.pop_front();
    }
  }
}

// Reports carry no deadline, unlike replies: they wait for the gap however long that takes.
void Simulator::queue_report(Bytes bytes, const char *event, std::string meaning, Time at) {
  Outgoing o{at, std::nullopt, std::move(bytes), event, std::move(meaning)};
  // Kept in time order; equal times keep the order they were queued in.
  auto it = std::upper_bound(reports_.begin(), reports_.end(), at,
                             [](Time t, const Outgoing &x) { return t < x.not_before; });
  reports_.insert(it, std::move(o));
}

void Simulator::queue_key(Source src, bool press, uint8_t raw, const std::string &name, Time at) {
  Bytes bytes = encode_key(board_, src, press, raw);
  // The text is read back from the encoded bytes, so the log tells what the box will receive, not
  // what was asked for.
  std::string meaning = describe_report(board_, bytes);
  if (board_.uses_ir() && src == Source::Front)
    meaning += " (the infrared driver has no front keys)";
  (void)name;
  queue_report(std::move(bytes), "key", std::move(meaning), at);
}

// Sends all that is due. Replies go first, and while one is waiting no report goes out, even one
// already due.
void Simulator::pump_output() {
  const auto gap = std::chrono::milliseconds(options_.gap_ms);
  for (;;) {
    Time now = Clock::now();
    Outgoing *next = nullptr;
    bool is_reply = false;
    if (!replies_.empty()) {
      Outgoing &r = replies_.front();
      // With a gap of 30 ms, a last write at 100 and a deadline of 120, the gap would allow 130;
      // the deadline pulls that back to 120.
      Time at = std::max(r.not_before, last_write_ + gap);
      // A reply keeps the gap only as long as the box still waits for it.
      if (r.deadline && at > *r.deadline) at = *r.deadline;
      if (now < at) return;
      next = &r;
      is_reply = true;
    } else if (!reports_.empty()) {
      Outgoing &k = reports_.front();
      if (now < std::max(k.not_before, last_write_ + gap)) return;
      next = &k;
    } else {
      return;
    }
    bool ok = endpoint_->write_frame(next->bytes);
    last_write_ = Clock::now();
    // Logged before the pop, since next points into the queue. A failed write is noted and
    // dropped, not tried again.
    log(next->event, next->bytes, ok ? next->meaning : next->meaning + " (WRITE FAILED)");
    if (!is_reply) last_sent_ = next->meaning;
    if (is_reply) {
      replies_.pop_front();
    } else {
      reports_.pop_front();
    }
  }
}

bool Simulator::display_shows(const std::string &text) const {
  const PanelState &s = controller_.state();
  // Part of the display is enough. The trimmed comparison also accepts an expected text with more
  // padding than the display has: "OK  " matches "OK".
  return s.text.find(text) != std::string::npos || trimmed(s.text) == trimmed(text) ||
         s.long_text.find(text) != std::string::npos;
}

// Runs every step that is due. A break moves on to the next step; a return stays on this one, to
// be tried again next round. step_due_ is the planned time and grows by the written durations, not
// by the clock, so small delays in the loop don't add up.
void Simulator::step_script() {
  if (!script_) return;
  while (step_ < script_->steps.size()) {
    const Step &s = script_->steps[step_];
    Time now = Clock::now();
    if (now < step_due_) return;
    auto where = printf_string("line %d: ", s.line);
    switch (s.type) {
      case StepType::Wait: step_due_ += std::chrono::milliseconds(s.ms); break;
      case StepType::Key:
        log("script", {}, where + describe_step(s));
        queue_key(s.source, s.press, s.raw, s.key, step_due_);
        break;
      case StepType::Tap:
        log("script", {}, where + describe_step(s));
        // Planned at time T with a hold of 100 ms: the press is queued for T, the release for
        // T+100, and the next step is due at T+100.
        queue_key(s.source, true, s.raw, s.key, step_due_);
        step_due_ += std::chrono::milliseconds(s.ms);
        queue_key(s.source, false, s.raw, s.key, step_due_);
        break;
      case StepType::Mode: {
        log("script", {}, where + describe_step(s));
        // parse_script refused the step if the board has no such report, so there is a value to
        // take.
        Bytes bytes = *encode_mode(board_, s.mode);
        queue_report(bytes, "report", describe_report(board_, bytes), step_due_);
        break;
      }
      case StepType::Raw:
        log("script", {}, where + describe_step(s));
        queue_report(s.bytes, "raw", "raw bytes", step_due_);
        break;
      case StepType::Expect:
        // Set on the first visit only: later rounds measure the time-out from the same start and
        // don't log the step again.
        if (!expect_since_) {
          expect_since_ = now;
          log("script", {}, where + describe_step(s));
        }
        if (display_shows(s.text)) {
          log("script", {}, where + "the display shows \"" + s.text + "\"");
          expect_since_.reset();
          // The wait took an unplanned time, so the plan starts again from now; otherwise the
          // following waits would count as partly over.
          step_due_ = std::max(step_due_, now);
          break;
        }
        // Checked after the display, so a text that arrives at the last moment still counts.
        if (now - *expect_since_ >= std::chrono::milliseconds(s.ms)) {
          begin_quit(1, where + "expect FAILED: the display shows \"" + controller_.state().text +
                            "\", not \"" + s.text + "\"");
          return;
        }
        return;
      case StepType::Quit:
        // Keys and replies queued before this step go out first.
        if (!replies_.empty() || !reports_.empty()) return;
        log("script", {}, where + "quit");
        begin_quit(0, "script quit");
        return;
    }
    ++step_;
  }
  // A wait at the end of the script is waited out too.
  if (Clock::now() < step_due_) return;
  // The script counts as ended only once its last report has left; the grace time runs from then.
  if (!script_done_ && replies_.empty() && reports_.empty()) {
    script_done_ = Clock::now();
    log("script", {}, "end of " + script_->name);
  }
  if (script_done_ && child_ &&
      Clock::now() >= *script_done_ + std::chrono::milliseconds(options_.grace_ms))
    begin_quit(0, "the script has ended");
}

void Simulator::check_line() {
  Time now = Clock::now();
  if (now - last_line_check_ < kLineCheckEvery) return;
  last_line_check_ = now;
  std::string line = endpoint_->line_settings();
  // Logged only on a change, although it is looked at every 100 ms.
  if (line == line_) return;
  line_ = line;
  // A pty keeps no parity setting: an odd-parity line reads back as 8N1.
  std::string expected = board_.expected_line();
  if (expected.find('O') != std::string::npos) expected += "; a pty shows no parity";
  log("line", {}, line + " (the board's line: " + expected + ")");
}

// The first reason wins: it is called only while quitting_ is still false, so a later event can't
// replace the exit status.
void Simulator::begin_quit(int status, const std::string &why) {
  quitting_ = true;
  quit_status_ = status;
  log("note", {}, "ending: " + why);
  if (child_ && !child_->reap()) {
    child_->signal(SIGTERM);
    kill_at_ = Clock::now() + kTermWait;
  } else {
    // With no child, or one that has already ended, there is nothing to wait for.
    done_ = true;
  }
}

// Called each round while quitting. If done_ is still false there is a child, so child_ needs no
// check.
void Simulator::follow_quit() {
  if (done_) return;
  if (child_->reap()) {
    // The child's last output is still read and logged; the exit status stays the one begin_quit
    // set.
    handle_line_input();
    handle_console();
    log("child", {}, options_.command[0] + " ended: " + child_->describe());
    done_ = true;
    return;
  }
  Time now = Clock::now();
  if (kill_at_ && now >= *kill_at_) {
    log("note", {}, options_.command[0] + " did not end on SIGTERM: SIGKILL");
    child_->signal(SIGKILL);
    // Cleared so that SIGKILL is sent once; give_up_at_ takes over the timing.
    kill_at_.reset();
    give_up_at_ = now + kKillWait;
  }
  if (give_up_at_ && now >= *give_up_at_) done_ = true;
}

void Simulator::redraw(bool force) {
  if (!live_ || (!dirty_ && !force)) return;
  Time now = Clock::now();
  // dirty_ stays set when a draw is put off, and wait_ms wakes the loop as soon as the 50 ms are
  // over.
  if (!force && now - last_draw_ < kDrawEvery) return;
  last_draw_ = now;
  dirty_ = false;
  std::string script;
  // Steps are shown counted from 1. After the last one step_ equals the size, and the minimum
  // keeps "step 3 of 3" from becoming 4.
  if (script_)
    script = printf_string("%s, step %zu of %zu", script_->name.c_str(),
                           std::min(step_ + 1, script_->steps.size()), script_->steps.size());
  ViewModel m{board_,     controller_.state(), endpoint_->path(), line_,
              now_s(),    log_.recent(),       console_,          script,
              last_sent_, interactive_};
  view_.draw(m);
}

}  // namespace sim
