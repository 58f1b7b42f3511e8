// Weak stand-ins for every built-in. A subsystem that implements a
// built-in defines it normally and its definition replaces the stand-in
// at link time (the runtime's objects are all linked, never picked from an
// archive). A stand-in takes its arguments like the real built-in, leaves
// 0 and says once, on standard error, that it did nothing, so a game
// author is never misled.
#include <cstdio>

#include "library/builtin_names.h"
#include "library/builtins.h"
#include "runtime/errors.h"

namespace qor {

namespace {

void not_available(int n) {
    static bool told[QOR_BUILTIN_COUNT];
    if (!told[n]) {
        told[n] = true;
        std::fprintf(stderr, "qorvane: built-in %s is not available in this build; it returns 0\n",
                     builtin_info(n).name);
    }
    result(0);
}

}  // namespace

#define QOR_BI_WEAK(n, ident, name, args, ...) \
    __attribute__((weak)) void bi_##ident() { not_available(n); }
QOR_BUILTINS(QOR_BI_WEAK)
#undef QOR_BI_WEAK

}  // namespace qor
