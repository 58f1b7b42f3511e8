// The entries docs/reference.md must hold, expanded from the one opcode
// table, the one built-in table and the image layout, each with the line
// that starts it in the reference. The skeleton printer and the test that
// checks the reference both use this list, so neither repeats a table.
#pragma once

#include <string>
#include <vector>

#include "library/builtin_table.h"
#include "runtime/image_layout.h"
#include "runtime/opcodes.h"

namespace refdoc {

enum class Kind { instruction, builtin, global, field, local };

struct Entry {
    Kind kind;
    std::string name;  // as written in the reference
    int number;        // code, built-in number, word or offset
    int count;         // operand words, argument count (-1: no effect), words
    std::string lead;  // the text that starts the entry's line or heading
};

inline std::string operand_letters(int n) {
    static const char* const letters[] = {"", " a", " a b", " a b c", " a b c d"};
    return letters[n];
}

inline std::vector<Entry> expected_entries() {
    std::vector<Entry> v;
#define REFDOC_OP(code, name, ops, ...) \
    v.push_back({Kind::instruction, #name, code, ops, "| " #code " | `" #name "`"});
    QOR_OPCODES(REFDOC_OP)
#undef REFDOC_OP
#define REFDOC_BI(n, ident, shown, args, ...) \
    v.push_back({Kind::builtin, #ident, n, args, "### " #n " `" #ident "`"});
    QOR_BUILTINS(REFDOC_BI)
#undef REFDOC_BI
#define REFDOC_GLOBAL(name, word, words)                                                               \
    v.push_back({Kind::global, #name, word, words,                                                     \
                 words == 1 ? "| " #word " | `" #name "`"                                              \
                            : "| " #word " .. " + std::to_string(word + words - 1) + " | `" #name "`"});
    QOR_GLOBAL_WORDS(REFDOC_GLOBAL)
#undef REFDOC_GLOBAL
#define REFDOC_FIELD(rec, fld, offset) \
    v.push_back({Kind::field, #rec "." #fld, offset, 1, "| " #offset " | `" #rec "." #fld "`"});
    QOR_RECORD_FIELDS(REFDOC_FIELD)
#undef REFDOC_FIELD
#define REFDOC_LOCAL(name, offset) v.push_back({Kind::local, #name, offset, 1, "| " #offset " | `" #name "`"});
    QOR_LOCAL_WORDS(REFDOC_LOCAL)
#undef REFDOC_LOCAL
    return v;
}

// The skeleton of an entry: the line to fill in by hand.
inline std::string skeleton(const Entry& e) {
    switch (e.kind) {
        case Kind::instruction:
            return "| " + std::to_string(e.number) + " | `" + e.name + "`" + operand_letters(e.count) +
                   " | stack | what it does | faults |";
        case Kind::builtin: {
            std::string call = "`" + e.name;
            if (e.count >= 0) {
                call += "(";
                for (int i = 0; i < e.count; i++) call += (i ? ", arg" : "arg") + std::to_string(i + 1);
                call += ")` → result";
            } else {
                call += "` — no effect on the stack";
            }
            return e.lead + "\n\n" + call + " · Subsystem: ...\n\nWhat it does. Errors: ...\n";
        }
        default:
            return e.lead + " | what it holds |";
    }
}

}  // namespace refdoc
