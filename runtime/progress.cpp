/*
 * Prints progress text with vprintf unless quiet_output() asks for silence.
 */
#include "runtime/progress.h"

#include <cstdarg>
#include <cstdio>

#include "runtime/test_controls.h"

namespace qor {

void progress(const char* fmt, ...) {
    if (quiet_output()) return;
    va_list ap;
    va_start(ap, fmt);
    std::vprintf(fmt, ap);
    va_end(ap);
}

}  // namespace qor
