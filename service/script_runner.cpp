/*
 * Runs shell commands for the library in a child process, one at a time with at most one more
 * waiting. The library calls run_script, which starts the command or parks it; a child's end only
 * breaks the loop's wait, and reap_scripts then collects it, enforces the time limit and starts
 * the parked one. `running` stays set until the child is reaped. take_over_scripts comes first, as
 * it sets the limit behind each deadline.
 */
#include "service/script_runner.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "front_panel.h"
#include "service/log_fold.h"
#include "service/say.h"

namespace paneld {

namespace {

constexpr size_t kCommandMax = 128;

struct Script {
  char command[kCommandMax] = {};
  bool set = false;
};

pid_t running = -1;
Millis deadline_ms = 0;
Millis limit_ms = 0;
// now_running outlives `running`, since the messages about a script's end still name its command.
Script now_running, waiting;
bool silent = false;

// Only wakes the loop's wait; the loop reaps.
void on_child(int) {}

[[noreturn]] void exec_in_child(const char *command, const int *output) {
  // Its own group, so that the time limit stops what it started too; the
  // loop's blocked and ignored signals are not the script's.
  setpgid(0, 0);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // An ignored signal stays ignored across exec, while a handler is reset by it.
  signal(SIGPIPE, SIG_DFL);
  if (output != nullptr) dup2(output[0], STDOUT_FILENO), dup2(output[1], STDERR_FILENO);
  execl("/bin/sh", "sh", "-c", command, static_cast<char *>(nullptr));
  // _exit leaves the stdio buffers copied from the service unwritten; report_end then shows 127 as
  // the exit status.
  _exit(127);
}

void start(const Script &script, Millis now) {
  std::fflush(stdout);
  int output[2];
  const bool own_output = open_script_folds(now, output);
  const pid_t pid = fork();
  if (pid == 0) exec_in_child(script.command, own_output ? output : nullptr);
  // The child has its own copies. Closed before pid is checked, so a failed fork keeps none open
  // either.
  if (own_output) close(output[0]), close(output[1]);
  if (pid < 0) {
    say("%s: could not be started", script.command);
    return;
  }
  running = pid;
  deadline_ms = now + limit_ms;
  now_running = script;
}

void report_end(int status) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  if (WIFEXITED(status))
    say("%s: exit status %d", now_running.command, WEXITSTATUS(status));
  else
    say("%s: ended by signal %d", now_running.command, WTERMSIG(status));
}

void run_script(const char *command) {
  if (silent || command == nullptr) return;
  Script script;
  std::snprintf(script.command, sizeof script.command, "%s", command);
  script.set = true;
  if (running > 0) {
    // With A running, B and then C asked for, C replaces B and runs after A; B never runs.
    waiting = script;
    return;
  }
  start(script, now_ms());
}

}  // namespace

void take_over_scripts(int limit_seconds) {
  limit_ms = Millis{limit_seconds} * 1000;
  struct sigaction action {};
  action.sa_handler = on_child;
  sigemptyset(&action.sa_mask);
  // A script that is merely stopped or continued does not wake the loop.
  action.sa_flags = SA_NOCLDSTOP;
  sigaction(SIGCHLD, &action, nullptr);
  frontpanel_run_scripts_with(run_script);
}

void reap_scripts(Millis now) {
  if (running > 0) {
    int status = 0;
    // Asked before the deadline is looked at, so a script that ended just in time is reported by
    // its own status.
    const pid_t r = waitpid(running, &status, WNOHANG);
    if (r == running) {
      running = -1;
      report_end(status);
    } else if (now >= deadline_ms) {
      kill(-running, SIGKILL);
      waitpid(running, &status, 0);
      running = -1;
      say("%s: still running after %d s; stopped", now_running.command,
          static_cast<int>(limit_ms / 1000));
    }
  }
  if (running < 0 && waiting.set) {
    const Script next = waiting;
    // Emptied before the start, so a command whose fork fails is not tried again at each turn.
    waiting = Script{};
    start(next, now);
  }
}

int script_timeout(Millis now) {
  if (running <= 0) return -1;
  return poll_ms(deadline_ms - now);
}

void silence_scripts(bool on) { silent = on; }

void stop_scripts() {
  waiting = Script{};
  if (running <= 0) return;
  int status = 0;
  if (waitpid(running, &status, WNOHANG) == running) {
    running = -1;
    report_end(status);
    return;
  }
  kill(-running, SIGTERM);
  const Millis until = now_ms() + kStopGraceMs;
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  // Left unreaped meanwhile, so that its group's number stays its own.
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(running), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid != running && now_ms() < until) {
    drain_folds(now_ms());  // a script that says goodbye must not block on it
    const timespec slice{0, 20 * 1000000L};
    // Takes the SIGCHLD that serve() keeps blocked, so the script's end cuts the 20 ms slice
    // short.
    sigtimedwait(&child, nullptr, &slice);
  }
  // Sent even when the script itself has ended: what it started may live on in the group.
  kill(-running, SIGKILL);
  waitpid(running, nullptr, 0);
  running = -1;
  say("%s: stopped with the service", now_running.command);
}

}  // namespace paneld
