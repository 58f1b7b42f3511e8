/*
 * Builds tables from the runtime layout's macro lists of fixed globals, record fields and
 * process-record locals, and answers queries on them by linear search. find_fixed_name and
 * record_field_offset turn names into words for the assembler. global_word_name and
 * local_word_name turn a word index back into a printable expression. A global with fields is
 * either one record covering its area or, for the plane entries, a repeated record, and that
 * stride drives both element indexing and field naming.
 */
#include "tools/asm/fixed_names.h"

#include "runtime/image_layout.h"

namespace qor::asmtool {

namespace {

struct GlobalEntry {
    const char* name;
    int32_t base, words;
};
const GlobalEntry kGlobals[] = {
#define QOR_FN_GLOBAL(name, word, count) {#name, word, count},
    QOR_GLOBAL_WORDS(QOR_FN_GLOBAL)
#undef QOR_FN_GLOBAL
};

struct FieldEntry {
    const char* record;
    const char* field;
    int32_t offset;
};
const FieldEntry kFields[] = {
#define QOR_FN_FIELD(record, field, offset) {#record, #field, offset},
    QOR_RECORD_FIELDS(QOR_FN_FIELD)
#undef QOR_FN_FIELD
};

const char* const kLocals[] = {
#define QOR_FN_LOCAL(name, offset) #name,
    QOR_LOCAL_WORDS(QOR_FN_LOCAL)
#undef QOR_FN_LOCAL
};

bool has_fields(std::string_view record) {
    for (const FieldEntry& f : kFields)
        if (record == f.record) return true;
    return false;
}

// Width of one record: the plane records repeat, every other record with
// fields is a single record covering its whole area.
int32_t record_stride(const GlobalEntry& g) {
    std::string_view n = g.name;
    if (n == "scroll") return SCROLL_RECORD_WORDS;
    if (n == "m7") return M7_RECORD_WORDS;
    if (n == "m8") return M8_RECORD_WORDS;
    // A global without fields has stride 1, so each of its words is its own element.
    return has_fields(n) ? g.words : 1;
}

const char* field_name(std::string_view record, int32_t offset) {
    for (const FieldEntry& f : kFields)
        if (record == f.record && f.offset == offset) return f.field;
    return nullptr;
}

}  // namespace

// Globals are searched before locals, so a name present in both resolves as a global. A local gets
// its index as base and covers exactly one word.
bool find_fixed_name(std::string_view name, FixedName& out) {
    for (const GlobalEntry& g : kGlobals) {
        if (name != g.name) continue;
        out = FixedName{false, g.base, g.words, record_stride(g), has_fields(name)};
        return true;
    }
    for (int32_t i = 0; i < FIXED_LOCAL_WORDS; i++) {
        if (name != kLocals[i]) continue;
        out = FixedName{true, i, 1, 1, false};
        return true;
    }
    return false;
}

int32_t record_field_offset(std::string_view record, std::string_view field) {
    for (const FieldEntry& f : kFields)
        if (record == f.record && field == f.field) return f.offset;
    return -1;
}

std::string global_word_name(int32_t word) {
    for (const GlobalEntry& g : kGlobals) {
        if (word < g.base || word >= g.base + g.words) continue;
        std::string name = g.name;
        int32_t stride = record_stride(g);
        // Example: a global at base 200 with 24 words and stride 6, queried for word 215, gives
        // element 15/6 = 2 and offset 15%6 = 3. It prints name[2].f when offset 3 is field f, else
        // name[2]+3.
        int32_t element = (word - g.base) / stride, offset = (word - g.base) % stride;
        if (g.words == 1) return name;
        if (stride == 1) return name + "[" + std::to_string(element) + "]";
        // A record whose stride equals its whole width is a single record and takes no index.
        if (stride != g.words) name += "[" + std::to_string(element) + "]";
        if (const char* f = field_name(g.name, offset)) return name + "." + f;
        return offset == 0 ? name : name + "+" + std::to_string(offset);
    }
    return "";
}

const char* local_word_name(int32_t offset) {
    // Offsets outside 0..FIXED_LOCAL_WORDS-1 give nullptr instead of indexing past kLocals.
    return offset >= 0 && offset < FIXED_LOCAL_WORDS ? kLocals[offset] : nullptr;
}

}  // namespace qor::asmtool
