// The pauses a test program made, noted: a case bounds what the code did
// (the pauses it asked for) rather than the wall clock, which a busy machine
// stretches at will. The programs' usleep, sleep and nanosleep stand in for
// the C library's (std::this_thread::sleep_for is nanosleep); each notes its
// pause and then makes it. Every case starts with none noted; the test's
// own waits count as well, so a case reads the pauses before it settles.
#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

namespace pauses {

void clear();
// Pauses asked for since the case started (or since clear), and their sum.
size_t count();
std::chrono::microseconds total();
// Each pause of at least `least`, in the order they were made.
std::vector<std::chrono::milliseconds> made(std::chrono::milliseconds least);

}  // namespace pauses
