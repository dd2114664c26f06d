#include "child.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace sim {

namespace {
constexpr int kExecFailed = 127;
constexpr int kSignalBase = 128;

// The command starts as if from a shell: the simulator ignores SIGPIPE for
// itself, and an ignored signal would stay ignored across exec.
void restore_default_signals() {
  ::signal(SIGPIPE, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// In the child after a failed exec: the errno goes back through the
// close-on-exec pipe, which a successful exec closes without a byte.
[[noreturn]] void report_exec_failure(int pipe_fd) {
  const int error = errno;
  ssize_t ignored = write(pipe_fd, &error, sizeof error);
  (void)ignored;
  _exit(kExecFailed);
}

// execvpe searches the PATH of the calling process: the command is found
// where front_sim's caller would find it, and gets `command_path` for its
// own children.
void exec_command(std::vector<char *> &args, const char *command_path) {
  if (command_path == nullptr) {
    execvp(args[0], args.data());
    return;
  }
  const std::string entry = std::string("PATH=") + command_path;
  std::vector<char *> envp;
  for (char **e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "PATH=", 5) != 0) envp.push_back(*e);
  envp.push_back(const_cast<char *>(entry.c_str()));
  envp.push_back(nullptr);
  execvpe(args[0], args.data(), envp.data());
}

// The parent's side: an errno if the exec failed, 0 if the command runs.
int exec_result(int pipe_fd) {
  int error = 0;
  ssize_t n;
  do {
    n = read(pipe_fd, &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}
}  // namespace

std::unique_ptr<Child> Child::spawn(const std::vector<std::string> &argv, const Environment &env,
                                    bool console, std::string &error) {
  std::unique_ptr<Child> c(new Child);
  int console_slave = -1;
  if (console) {
    c->console_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (c->console_ < 0 || grantpt(c->console_) != 0 || unlockpt(c->console_) != 0) {
      error = std::string("cannot open a pty for the command's console: ") + std::strerror(errno);
      return nullptr;
    }
    fcntl(c->console_, F_SETFD, FD_CLOEXEC);
    fcntl(c->console_, F_SETFL, fcntl(c->console_, F_GETFL) | O_NONBLOCK);
    console_slave = ::open(ptsname(c->console_), O_RDWR | O_NOCTTY);
    if (console_slave < 0) {
      error = std::string("cannot open the console pty: ") + std::strerror(errno);
      return nullptr;
    }
    termios t{};
    tcgetattr(console_slave, &t);
    t.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    tcsetattr(console_slave, TCSANOW, &t);
  }
  int exec_pipe[2];
  if (pipe2(exec_pipe, O_CLOEXEC) != 0) {
    error = std::string("cannot start the command: ") + std::strerror(errno);
    return nullptr;
  }
  std::fflush(nullptr);
  c->pid_ = fork();
  if (c->pid_ < 0) {
    error = std::string("cannot start the command: ") + std::strerror(errno);
    close(exec_pipe[0]);
    close(exec_pipe[1]);
    return nullptr;
  }
  if (c->pid_ == 0) {
    // Its own process group: a Ctrl-C at the terminal reaches the simulator,
    // which ends the command itself. If the simulator dies, so does it.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const char *command_path = nullptr;
    for (const auto &[name, value] : env) {
      if (name == "PATH")
        command_path = value.c_str();
      else
        setenv(name.c_str(), value.c_str(), 1);
    }
    restore_default_signals();
    if (console_slave >= 0) {
      dup2(console_slave, STDOUT_FILENO);
      dup2(console_slave, STDERR_FILENO);
      close(console_slave);
    }
    int null_in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null_in >= 0) dup2(null_in, STDIN_FILENO);
    std::vector<char *> args;
    for (const auto &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    exec_command(args, command_path);
    report_exec_failure(exec_pipe[1]);
  }
  close(exec_pipe[1]);
  setpgid(c->pid_, c->pid_);
  if (console_slave >= 0) close(console_slave);
  const int exec_error = exec_result(exec_pipe[0]);
  close(exec_pipe[0]);
  if (exec_error != 0) {
    waitpid(c->pid_, nullptr, 0);
    c->ended_ = true;
    error = "cannot run " + argv[0] + ": " + std::strerror(exec_error);
    return nullptr;
  }
  return c;
}

Child::~Child() {
  if (console_ >= 0) close(console_);
}

bool Child::reap() {
  if (ended_) return true;
  int status = 0;
  pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r != pid_) return false;
  ended_ = true;
  raw_status_ = status;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : kSignalBase + WTERMSIG(status);
  return true;
}

std::string Child::describe() const {
  if (!ended_) return "running";
  if (WIFEXITED(raw_status_)) return "exit status " + std::to_string(WEXITSTATUS(raw_status_));
  return std::string("killed by signal ") + std::to_string(WTERMSIG(raw_status_)) + " (" +
         strsignal(WTERMSIG(raw_status_)) + ")";
}

void Child::signal(int sig) const {
  if (pid_ > 0 && !ended_) kill(-pid_, sig);
}

}  // namespace sim
