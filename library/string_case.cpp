// strupr and strlwr, and the case tables they read.
#include "library/builtins.h"
#include "library/string_builtins.h"
#include "runtime/memory.h"
#include "runtime/strings.h"

namespace qor {

namespace {

constexpr CaseTable make_lower() {
    CaseTable t{};
    for (auto& b : t) b = ' ';
    for (int c = 0; c < 26; c++) {
        t['a' + c] = uint8_t('a' + c);
        t['A' + c] = uint8_t('a' + c);
    }
    return t;
}

constexpr CaseTable make_upper() {
    CaseTable t{};
    for (auto& b : t) b = ' ';
    for (int c = 0; c < 26; c++) {
        t['a' + c] = uint8_t('A' + c);
        t['A' + c] = uint8_t('A' + c);
    }
    // These accented letters of the 8-bit character set fold to plain
    // capitals; every other byte above 127 stays as it is.
    struct Fold {
        uint8_t to;
        uint8_t from[5];
    };
    constexpr Fold folds[] = {
        {'A', {0x83, 0x85, 0x86, 0x8F, 0xA0}},
        {'E', {0x88, 0x89, 0x8A}},
        {'I', {0x8B, 0x8C, 0x8D, 0xA1}},
        {'O', {0x93, 0x95, 0xA2}},
        {'U', {0x96, 0x97, 0xA3}},
        {'Y', {0x98}},
    };
    for (const Fold& f : folds)
        for (uint8_t b : f.from)
            if (b) t[b] = f.to;
    return t;
}

// Converts a character, or the bytes of a string in place (last to
// first); a table entry that is a space leaves its byte alone.
void convert(const CaseTable& table) {
    int32_t v = arg(0);
    if (is_char_value(v)) {
        if (table[v] != ' ') result(table[v]);
        return;
    }
    StringRef s = string_ref(v, builtin_at());
    uint8_t* bytes = memb + int64_t(v) * 4;
    for (size_t i = s.length; i-- > 0;)
        if (table[bytes[i]] != ' ') bytes[i] = table[bytes[i]];
}

}  // namespace

constinit const CaseTable strupper = make_upper();
constinit const CaseTable strlower = make_lower();

void bi_strupr() { convert(strupper); }
void bi_strlwr() { convert(strlower); }

}  // namespace qor
