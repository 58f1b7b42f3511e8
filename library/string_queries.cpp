// The string built-ins that only read: strlen, strcmp, strchr, strstr and
// char, and itoa, which answers with a temporary string.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "library/builtins.h"
#include "library/string_builtins.h"
#include "runtime/memory.h"
#include "runtime/strings.h"

namespace qor {

namespace {

std::string_view view(const StringRef& s) {
    return {reinterpret_cast<const char*>(s.bytes), s.length};
}

int32_t position(size_t found) { return found == std::string_view::npos ? -1 : int32_t(found); }

// First occurrence of character c in s; character 0 finds the end.
int32_t find_char(const StringRef& s, int32_t c) {
    if (c == 0) return int32_t(s.length);
    return position(view(s).find(char(c)));
}

}  // namespace

void bi_strlen() {
    int32_t v = arg(0);
    result(is_char_value(v) ? 1 : int32_t(string_ref(v, builtin_at()).length));
}

void bi_strcmp() { result(compare_values(arg(0), arg(1), builtin_at())); }

void bi_strchr() {
    int32_t at = builtin_at();
    StringRef s = string_ref(arg(0), at);
    int32_t c = arg(1);
    if (is_char_value(c)) {
        result(find_char(s, c));
        return;
    }
    // A string names a set: the first byte of s that is any of its bytes.
    StringRef set = string_ref(c, at);
    result(position(view(s).find_first_of(view(set))));
}

void bi_strstr() {
    int32_t at = builtin_at();
    StringRef s = string_ref(arg(0), at);
    int32_t t = arg(1);
    if (is_char_value(t)) {
        result(find_char(s, t));
        return;
    }
    StringRef needle = string_ref(t, at);
    result(position(view(s).find(view(needle))));
}

void bi_char() {
    int32_t v = arg(0);
    if (!is_char_value(v)) result(string_ref(v, builtin_at()).bytes[0]);
}

void bi_itoa() {
    char text[16];
    int n = std::snprintf(text, sizeof text, "%d", arg(0));
    int32_t slot = nullstring[nstring];
    nstring = (nstring + 1) & 3;
    store_string(slot, reinterpret_cast<const uint8_t*>(text), size_t(n), builtin_at());
    result(slot);
}

}  // namespace qor
