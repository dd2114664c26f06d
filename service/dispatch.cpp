/*
 * Answers one request line of a client with one reply line. Texts, clears, key subscriptions and
 * queries are settled in the service's own memory; the other verbs need the panel up and make
 * answer_request return true. A text request only changes the claims: show_wanted_text later picks
 * the winner and compares it with the text in the shared PanelState.
 */
#include "service/dispatch.h"

#include <cstdio>
#include <cstring>

#include "front_panel.h"
#include "service/clients.h"
#include "service/defaults.h"
#include "service/display_share.h"
#include "service/panel_line.h"
#include "service/request.h"

namespace paneld {

namespace {

constexpr size_t kReplyMax = 384;
constexpr char kNoRoom[] = "err no-room\n";

PanelState panel;

void reply_state(Client &c) {
  // The 64 bytes held back are for the words around the state: "ok ", " clients=16" and the
  // newline take 15.
  char state[kReplyMax - 64];
  format_state(panel, state);
  char line[kReplyMax];
  std::snprintf(line, sizeof line, "ok %s clients=%d\n", state, client_count());
  send_line(c, line);
}

void reply_version(Client &c) {
  char line[kReplyMax];
  std::snprintf(line, sizeof line, "ok front_paneld %s kind=%d model=%d\n", kVersion, finfo.stb,
                finfo.model);
  send_line(c, line);
}

}  // namespace

PanelState &panel_state() { return panel; }

bool answer_request(int slot, std::span<const char> line) {
  Client &c = clients()[static_cast<size_t>(slot)];
  Request r;
  const Refusal refusal = parse_request(line, r);
  if (refusal != Refusal::Ok) {
    char reply[64];
    std::snprintf(reply, sizeof reply, "err %s\n", refusal_word(refusal));
    send_line(c, reply);
    return false;
  }
  switch (r.verb) {
    case Verb::Text:
      send_line(c, hold_text(slot, r.number, r.keep, r.text) ? "ok\n" : kNoRoom);
      return false;
    case Verb::Clear: clear_text(slot, r.number); break;
    case Verb::Keys: c.keys = r.on; break;
    case Verb::State: reply_state(c); return false;
    case Verb::Version: reply_version(c); return false;
    default:
      if (!panel_up()) {
        send_line(c, "err panel-down\n");
        return false;
      }
      apply_to_panel(r, panel);
      send_line(c, "ok\n");
      return true;
  }
  send_line(c, "ok\n");
  return false;
}

// `force` sends the text even when it equals the recorded one. With the panel down nothing is
// sent, so the text waits for a later call.
void show_wanted_text(bool force) {
  const char *text = wanted_text();
  if (!panel_up()) return;
  if (!force && std::strcmp(text, panel.text) == 0) return;
  show_text(text, panel);
}

}  // namespace paneld
