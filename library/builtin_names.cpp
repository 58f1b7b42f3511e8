#include "library/builtin_names.h"

#include <cstring>
#include <string>

namespace qor {

namespace {

const BuiltinInfo kBuiltins[QOR_BUILTIN_COUNT] = {
#define QOR_BI_INFO(n, ident, name, args, ...) {name, args},
    QOR_BUILTINS(QOR_BI_INFO)
#undef QOR_BI_INFO
};

const BuiltinInfo kNone = {nullptr, -1};

// "load_pcm/wav" is spelled "load_pcm" or "load_wav": the part after the
// slash replaces the last word of the part before it.
bool matches(const char* shown, const char* name) {
    if (std::strcmp(shown, name) == 0) return true;
    const char* slash = std::strchr(shown, '/');
    if (!slash) return false;
    std::string first(shown, slash);
    if (first == name) return true;
    size_t cut = first.rfind('_');
    std::string second = first.substr(0, cut == std::string::npos ? 0 : cut + 1) + (slash + 1);
    return second == name;
}

}  // namespace

const BuiltinInfo& builtin_info(int n) {
    if (n < 0 || n >= QOR_BUILTIN_COUNT) return kNone;
    return kBuiltins[n];
}

int builtin_by_name(const char* name) {
    for (int n = 0; n < QOR_BUILTIN_COUNT; n++)
        if (matches(kBuiltins[n].name, name)) return n;
    return -1;
}

}  // namespace qor
