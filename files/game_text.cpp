#include "files/game_text.h"

#include "runtime/interpreter.h"
#include "runtime/strings.h"

namespace qor {

namespace {

// The CALLB that called the built-in, for the fault line of a bad address.
int32_t caller_at() { return ip - 2; }

}  // namespace

std::string game_text(int32_t value) {
    StringRef r = string_ref(value, caller_at());
    return std::string(reinterpret_cast<const char*>(r.bytes), r.length);
}

void game_text_to_slashes(int32_t value) {
    if (is_char_value(value)) return;
    StringRef r = string_ref(value, caller_at());
    uint8_t* p = memb + int64_t(value) * 4;
    for (size_t i = 0; i < r.length; i++)
        if (p[i] == '\\') p[i] = '/';
}

void game_text_drop_trailing_slash(int32_t value) {
    if (is_char_value(value)) return;
    StringRef r = string_ref(value, caller_at());
    uint8_t* p = memb + int64_t(value) * 4;
    if (r.length > 0 && p[r.length - 1] == '/') p[r.length - 1] = 0;
}

}  // namespace qor
