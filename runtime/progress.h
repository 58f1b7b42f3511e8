// Progress lines: what the loaders and the video, file, sound and input
// layers say about their work on standard output. They are part of the
// runtime's output by default; QORVANE_QUIET=1 silences them. The game's
// exit message, run-time error lines and fatal stops never go through
// here, so they always print.
#pragma once

namespace qor {

// printf to standard output, unless quiet output was asked for.
void progress(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace qor
