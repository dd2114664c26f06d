// The pauses the library made, counted: a case bounds what the code did
// rather than the wall clock, which a busy machine stretches at will. The
// test programs' usleep and sleep stand in for the C library's; each notes
// its pause and then makes it. Every case starts with none noted.
#pragma once

#include <chrono>
#include <cstddef>

namespace pauses {

void clear();
// Pauses asked for since the case started (or since clear), and their sum.
size_t count();
std::chrono::microseconds total();

}  // namespace pauses
