// Built-ins answered with fixed results: the animation player, CD audio,
// the host command line, and the drive and memory queries.
#include <cstdio>

#include "library/builtins.h"
#include "runtime/progress.h"

namespace qor {

void bi_start_fli() { result(0); }
void bi_frame_fli() { result(0); }
void bi_end_fli() { result(0); }
void bi_reset_fli() { result(0); }
void bi_stop_cd() { result(0); }
void bi_is_playing_cd() { result(0); }
void bi_flush() { result(0); }
void bi_memory_free() { result(0); }
void bi_setdrive() { result(0); }

// Running host commands from a game is not offered.
void bi_system() { progress("system call not implemented yet\n"); }

void bi_abs() {
    int32_t v = arg(0);
    result(v < 0 ? int32_t(0u - uint32_t(v)) : v);
}

}  // namespace qor
