// Every built-in handler, one per entry of the built-in table. On entry
// the dispatcher has already set `sp` to the first argument's slot:
// argument i is `pila[sp + i]`, and the result goes to `pila[sp]` (a
// handler that leaves it alone returns its first argument).
#pragma once

#include "library/builtin_table.h"
#include "runtime/interpreter.h"

namespace qor {

#define QOR_BI_DECLARE(n, ident, name, args, ...) void bi_##ident();
QOR_BUILTINS(QOR_BI_DECLARE)
#undef QOR_BI_DECLARE

inline int32_t& arg(int i) { return pila[sp + i]; }
inline void result(int32_t v) { pila[sp] = v; }

}  // namespace qor
