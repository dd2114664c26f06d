// The front-panel controller: the state of everything the panel shows, and
// the replies it owes the box.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "board.h"
#include "bytes.h"
#include "commands.h"

namespace sim {

enum class Power { Unknown, Awake, Asleep, Off };
const char *power_name(Power p);

struct PanelState {
  std::string text;       // one character per position
  std::string long_text;  // kind 7: the whole text of the last long-text frame
  Bytes segments;         // kind 8: the patterns as sent
  bool all_segments = false;
  bool display_on = true;
  int brightness = -1;  // -1: never set
  int clock_mode = -1;
  int mute = -1;
  int fan = -1;
  int led_code = -1;
  int indicators = -1;  // bit 0 timer, bit 1 green, bit 2 red
  int network_icon = -1;
  int action_icon = -1;
  int motion_icon = -1;
  int motion_enable = -1;
  int icon_map = -1;
  int motion_select = -1;
  int icon_speed = -1;
  std::map<int, Bytes> cg_ram;
  Power power = Power::Unknown;
  bool initialised = false;
  bool update_mode = false;
  bool power_save = false;
  std::string clock;  // "2024-03-05 14:07:09" as last set
  Bytes eeprom = Bytes(6, 0);
  bool eeprom_written = false;
};

struct ControllerSettings {
  // Identity for the 0x27 request: a tag ("KOLM") or the version form.
  std::string identity_tag = "KOLM";
  std::optional<std::pair<uint8_t, uint8_t>> identity_version;  // PCB, controller
  uint8_t devices = 0;                                          // device bits for the 0x28 request
  bool status_as_ack = false;    // answer the power status request with an acknowledgement
  uint8_t eeprom_write_key = 0;  // byte 1 of every valid EEPROM write request
};

// A reply and how late it may go out, in milliseconds after the request.
struct Reply {
  Bytes bytes;
  int deadline_ms;
};

struct Reaction {
  std::string note;  // what changed or what is wrong, for the log ("" for nothing)
  std::vector<Reply> replies;
  bool refused = false;  // a request the controller does not carry out
};

// The EEPROM write key the simulator was built with.
uint8_t built_eeprom_write_key();

class Controller {
 public:
  Controller(const Board &board, const ControllerSettings &settings);

  // `cmd` comes from a frame whose checksum held.
  Reaction apply(const Command &cmd);
  const PanelState &state() const { return state_; }
  // What the controller reports when asked for its identity.
  Bytes identity_reply() const;

 private:
  void set_text(const std::string &text);
  Reaction apply_power(const Command &cmd);
  Reaction apply_display_control(const Command &cmd);
  Reaction apply_eeprom(const Command &cmd);
  Reply ack() const;
  Reply mode_report() const;

  Board board_;
  ControllerSettings settings_;
  PanelState state_;
};

}  // namespace sim
