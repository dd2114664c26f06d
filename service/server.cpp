// One thread, one wait: it sleeps until the panel, a client, the listener or
// a log pipe has something, or something time-based (a held infrared key, a
// retry of a line that is down, a folded log count, a script's time limit,
// the step of a scroller that shows) is due. Each turn takes the panel's keys
// first, then every client's requests in turn, then writes the one text that
// shows.
#include "service/server.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>

#include <cstring>

#include "front_panel.h"
#include "service/clients.h"
#include "service/dispatch.h"
#include "service/display_share.h"
#include "service/key_line.h"
#include "service/key_paths.h"
#include "service/lcdproc_session.h"
#include "service/lircd_server.h"
#include "service/log_fold.h"
#include "service/millis.h"
#include "service/panel_line.h"
#include "service/say.h"
#include "service/script_runner.h"
#include "service/signals.h"
#include "service/uinput_device.h"

namespace paneld {

namespace {

// Requests of one client in one turn; a panel request ends its turn early.
constexpr int kLinesPerTurn = 64;

// What each poll slot holds.
enum Slot : int {
  kPanelSlot = -1,
  kListenerSlot = -2,
  kLcdprocSlot = -3,
  kLircdSlot = -4,
  kFoldSlot = -5,
  kFoldSlotLast = kFoldSlot - kFoldStreams + 1
};
constexpr size_t kPollMax = 3 + kFoldStreams + kMaxClients + kLircdPollMax;

void release_claim(int slot) {
  clear_text(slot, -1);
  lcdproc_left(slot);
}

void fan_out(int value) {
  KeyEvent event;
  if (!key_event_of(value, frontpanel_board_facts(finfo.model, finfo.stb), bSetFrontKey, event))
    return;
  route_key(value, event);
  char line[64];
  lcdproc_key(event);
  const size_t len = format_key_line(event, line);
  if (len == 0) return;
  // Sent at once: a key waits for no turn.
  for (Client &c : clients()) {
    if (c.fd < 0 || !c.keys) continue;
    c.out.push(std::span<const char>(line, len));
    if (!c.out.flush(c.fd)) c.ended = true, c.keys = false;
  }
}

struct PollSet {
  pollfd fds[kPollMax];
  int slots[kPollMax];
  nfds_t n = 0;
  void add(int fd, short events, int slot) {
    if (fd < 0) return;
    slots[n] = slot;
    fds[n++] = {fd, events, 0};
  }
};

// Clients before the listener, so that a client who left frees its place
// before the next one is let in.
void gather(PollSet &set, int listen_fd, int lcdproc_fd) {
  set.n = 0;
  set.add(panel_wait_fd(), POLLIN, kPanelSlot);
  for (int i = 0; i < kFoldStreams; ++i) set.add(fold_fd(i), POLLIN, kFoldSlot - i);
  const auto all = clients();
  for (size_t i = 0; i < all.size(); ++i) {
    const Client &c = all[i];
    if (c.fd < 0) continue;
    const short events =
        static_cast<short>((wants_input(c) ? POLLIN : 0) | (c.out.empty() ? 0 : POLLOUT));
    set.add(c.fd, events, static_cast<int>(i));
  }
  set.add(listen_fd, POLLIN, kListenerSlot);
  set.add(lcdproc_fd, POLLIN, kLcdprocSlot);
  const size_t lircd = lircd_poll(set.fds + set.n, kPollMax - set.n);
  for (size_t i = 0; i < lircd; ++i) set.slots[set.n++] = kLircdSlot;
}

void take_keys(short revents, Millis now) {
  serve_panel(revents, now, fan_out);
  route_after_turn();
}

int earliest(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return a < b ? a : b;
}

// The library's time-out is a pace (10 ms while an infrared key is held),
// not a deadline. Its calls are due twice that apart, as MainGetKey's come
// (each sleeps the pace): a call 11 ms after the key's record would meet the
// filter's 11 ms quirk and repeat a key pressed once.
int panel_due_ms(Millis now) {
  const int ms = panel_timeout(now);
  return panel_wait_fd() >= 0 && ms > 0 ? 2 * ms : ms;
}

// -1 (no time-out) when nothing is due: an idle service sleeps.
int wait_ms(Millis now) {
  for (const Client &c : clients())
    if (has_pending(c)) return 0;
  return earliest(earliest(earliest(panel_due_ms(now), fold_timeout(now)), script_timeout(now)),
                  lcdproc_timeout(now));
}

// Each client's requests in turn, starting one further each time, so that
// no client is always first.
void serve_clients() {
  static size_t first = 0;
  const auto all = clients();
  for (size_t k = 0; k < all.size(); ++k) {
    const size_t i = (first + k) % all.size();
    Client &c = all[i];
    for (int taken = 0; c.fd >= 0 && taken < kLinesPerTurn; ++taken) {
      std::span<const char> line;
      const Taken t = take_line(c, line);
      if (t == Taken::None) break;
      if (c.lcdproc) {
        if (t == Taken::TooLong)
          refuse_long_lcdproc_line(static_cast<int>(i));
        else
          answer_lcdproc(static_cast<int>(i), line);
        continue;
      }
      if (t == Taken::TooLong) {
        send_line(c, "err too-long\n");
        continue;
      }
      if (answer_request(static_cast<int>(i), line)) break;
    }
  }
  first = (first + 1) % all.size();
}

// True when the panel was served.
bool handle_ready(const PollSet &set, int listen_fd, int lcdproc_fd, Millis now) {
  bool panel_served = false;
  for (nfds_t i = 0; i < set.n; ++i) {
    const short revents = set.fds[i].revents;
    if (revents == 0) continue;
    const int slot = set.slots[i];
    if (slot == kPanelSlot) {
      take_keys(revents, now);
      panel_served = true;
    } else if (slot == kListenerSlot) {
      accept_client(listen_fd);
    } else if (slot == kLcdprocSlot) {
      accept_client(lcdproc_fd, true);
    } else if (slot == kLircdSlot) {
      lircd_ready(set.fds[i].fd, revents);
    } else if (slot >= 0) {
      receive(slot);
      if (leave_if_done(slot)) release_claim(slot);
    }
  }
  return panel_served;
}

// The panel came back: it shows what the service last sent it.
void replay_panel() {
  silence_scripts(true);
  replay_state(panel_state());
  silence_scripts(false);
}

// lircd's convention: SIGHUP reopens what the service owns and tells
// lircd's clients.
void reopen_owned(const DaemonOptions &options, Listener &listener) {
  hangup_requested = 0;
  reopen_if_gone(options.socket, options.group, listener);
  if (options.uinput && !uinput_open()) open_uinput();
  lircd_hangup();
}

}  // namespace

int serve(const DaemonOptions &options, Listener &listener, int lcdproc_fd) {
  sigset_t stops, during_wait;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGHUP);
  sigaddset(&stops, SIGCHLD);
  // Signals arrive only while the loop waits, so none is missed between a
  // check and the wait.
  sigprocmask(SIG_BLOCK, &stops, &during_wait);
  if (!panel_up()) say("the panel's device did not open; retrying every 1000 ms");
  show_wanted_text(true);
  PollSet set;
  while (stop_requested == 0) {
    gather(set, listener.fd, lcdproc_fd);
    const Millis before = now_ms();
    const int panel_ms = panel_wait_fd() >= 0 ? panel_due_ms(before) : -1;
    const int ms = wait_ms(before);
    timespec limit{ms / 1000, (ms % 1000) * 1000000L};
    const int ready = ppoll(set.fds, set.n, ms < 0 ? nullptr : &limit, &during_wait);
    if (ready < 0 && errno != EINTR) break;
    if (stop_requested != 0) break;
    if (hangup_requested != 0) reopen_owned(options, listener);
    const Millis now = now_ms();
    const bool panel_served = ready > 0 && handle_ready(set, listener.fd, lcdproc_fd, now);
    // A key held on the infrared path, or events left queued, come back
    // without input, once their time was waited.
    if (!panel_served && panel_wait_fd() >= 0 && panel_ms >= 0 && now - before >= panel_ms)
      take_keys(0, now);
    reap_scripts(now);
    serve_clients();
    flush_clients(release_claim);
    if (retry_panel(options, now)) replay_panel();
    refresh_lcdproc(now_ms());
    show_wanted_text(false);
    flush_clients(release_claim);
    drain_folds(now_ms());
  }
  close_clients();
  close_lircd();
  close_listener(options.socket, listener);
  close_panel();
  return 0;
}

}  // namespace paneld
