// Keys as the panel sends them: names, each board's raw codes, and the key,
// mode-report and infrared frames that carry them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board.h"
#include "bytes.h"

namespace sim {

enum class Source { Remote, Front };
enum class Mode { Sleep, Normal, Off };

const char *source_name(Source s);
const char *mode_name(Mode m);
std::optional<Mode> parse_mode(std::string_view word);

// A key by name ("CH_UP", "POWER", "5", "NUM_5", case ignored) or by raw
// code ("0x2A", "42"); nullopt when the board has no such key.
std::optional<uint8_t> raw_code_for(const Board &board, std::string_view key);
// The name of the key a raw code stands for on this board, or "".
std::string key_name_for(const Board &board, uint8_t raw);
// Every key name the board knows, in key-code order.
std::vector<std::string> key_names(const Board &board);

// The frame that reports a press or a release. `held` is the raw code of the
// key being released, where the frame names it.
Bytes encode_key(const Board &board, Source src, bool press, uint8_t raw);
// The controller's report that the box went to sleep, back to normal or is
// to be switched off; nullopt on kinds that have none.
std::optional<Bytes> encode_mode(const Board &board, Mode mode);

// A plain frame from its command and arguments: length and sum filled in.
Bytes plain_frame(uint8_t command, const Bytes &args);
// A synchronised frame as the controller sends it (0xAA 0xDF).
Bytes sync_frame(uint8_t type, const Bytes &payload);

}  // namespace sim
