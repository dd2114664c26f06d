// The pauses a test program made, and its writes to the panel's line, noted:
// a case bounds what the code did (the pauses it asked for, the bytes it
// wrote) rather than the wall clock, which a busy machine stretches at will. The programs' usleep,
// sleep and nanosleep stand in for the C library's (std::this_thread::sleep_for is nanosleep); each
// notes its pause and then makes it. Every case starts with none noted; the test's own waits count
// as well, so a case reads the pauses before it settles.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace pauses {

void clear();
// Pauses asked for since the case started (or since clear), and their sum.
size_t count();
std::chrono::microseconds total();
// The pauses of at least `least` and the library's writes to its line
// (front_fd), in the order they were made: "w4 w3 p500" for a 4-byte and a
// 3-byte write, then half a second. What the code did, where the arrival
// times of its bytes would say what the machine's load made of it.
std::string steps(std::chrono::milliseconds least);

}  // namespace pauses
