// Names and argument counts of the built-in functions, from the one table.
#pragma once

#include "library/builtin_table.h"

namespace qor {

struct BuiltinInfo {
    const char* name;  // as shown in error lines ("load_pcm/wav")
    int args;          // -1: the entry has no effect on the stack
};

// Built-in n (0..165); nullptr-named entry for numbers beyond the table.
const BuiltinInfo& builtin_info(int n);

// Number of a built-in by name, or -1. Accepts the name as shown
// ("load_pcm/wav") and each of its spellings ("load_pcm", "load_wav").
int builtin_by_name(const char* name);

}  // namespace qor
