// The service's standard output and error, the library's report lines among
// them, pass through pipes the loop drains: a noisy line cannot fill the box's
// log. Each kind of line (the same words, whatever its numbers) shows at most
// once a second; the ones held back are counted, and the count shown with the
// last of them once the second is over.
#pragma once

#include "service/millis.h"

namespace paneld {

// Puts the pipes in place of descriptors 1 and 2; false leaves them as they were.
bool start_folding();
// The pipes' read ends (-1 when folding is off), for the loop to wait on:
// the service's standard output and error, and a script's.
int fold_fd(int stream);
inline constexpr int kFoldStreams = 4;
// Pipes of the script's own for its standard output and error, blocking, so
// that a script that prints much waits for the loop to read, rather than
// fail: the write ends in `ends`, to put in place of its 1 and 2 (closed on
// exec otherwise). A script's pipes still open are read to their end first.
// False when folding is off (the script keeps the service's 1 and 2).
bool open_script_folds(Millis now_ms, int ends[2]);
// Reads what is there and writes what may show.
void drain_folds(Millis now_ms);
// When a held-back count is due, in ms from now; -1 when none is.
int fold_timeout(Millis now_ms);
// While on, a line of a kind already seen is dropped without a count: the
// retries of a missing device repeat the same lines every second.
void fold_repeats_silently(bool on);
// Forgets the kinds seen: a line goes out again the next time it comes.
void forget_folds(Millis now_ms);
// Drains, shows the counts still held back, and puts 1 and 2 back.
void stop_folding(Millis now_ms);

}  // namespace paneld
