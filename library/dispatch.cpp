#include "library/dispatch.h"

#include "library/builtins.h"
#include "runtime/errors.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"

namespace qor {

namespace {

struct Entry {
    void (*fn)();
    int args;
};

const Entry kEntries[QOR_BUILTIN_COUNT] = {
#define QOR_BI_ENTRY(n, ident, name, args, ...) {bi_##ident, args},
    QOR_BUILTINS(QOR_BI_ENTRY)
#undef QOR_BI_ENTRY
};

constexpr bool writes_any_own = false;
constexpr bool writes_any_any = true;

}  // namespace

const uint8_t builtin_writes_any[256] = {
#define QOR_BI_WRITES(n, ident, name, args, writes) writes_any_##writes,
    QOR_BUILTINS(QOR_BI_WRITES)
#undef QOR_BI_WRITES
};

#ifdef QORVANE_FUZZING
bool (*builtin_filter)(int number) = nullptr;
#endif

void function() {
    int32_t at = ip - 1;
    int n = mem[ip] & 0xFF;
    ip++;
    v_function = n;
    if (n >= QOR_BUILTIN_COUNT) return;  // unknown numbers are ignored
#ifdef QORVANE_FUZZING
    if (builtin_filter && !builtin_filter(n)) return;
#endif
    const Entry& en = kEntries[n];
    // Entries without effect leave the stack untouched: how many values the
    // program pushed for them is the compiler's business, not ours.
    if (en.args < 0) return;
    if (en.args == 0) {
        if (sp >= PILA_SIZE - 1) interp_fault("Stack overflow!", at);
        pila[++sp] = 0;
    } else {
        if (sp < en.args)
            interp_fault("Stack underflow: the built-in takes more values than the stack holds", at);
        sp -= en.args - 1;
    }
    en.fn();
}

}  // namespace qor
