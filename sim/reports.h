// What a frame from the panel tells the box: acknowledgements, keys, mode
// reports, identity and device reports, EEPROM read replies.
#pragma once

#include <string>

#include "board.h"
#include "bytes.h"

namespace sim {

// `frame` is a whole frame whose check byte held.
std::string describe_report(const Board &board, const Bytes &frame);

}  // namespace sim
