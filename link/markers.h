// Marker files: empty files that tell other programs on the box what the
// controller reported (its identity, the fitted devices).
#pragma once

// The folder the markers go to: FRONT_MARKER_DIR when set and not empty,
// otherwise "/tmp".
const char *marker_dir();

// Creates the marker `name` in marker_dir(), or updates its time when it is
// there, as touch would. A link, a non-regular file or a failure is reported
// on standard error with the path and the reason; nothing is followed.
void touch_marker(const char *name);
