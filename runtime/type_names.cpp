#include "runtime/type_names.h"

#include <cstring>
#include <vector>

#include "runtime/memory.h"
#include "runtime/opcodes.h"
#include "runtime/source_map.h"

namespace qor {

namespace {

struct Named {
    int32_t code;
    const char* name;  // owned by the source map, which is read once
};
std::vector<Named> names;
// The trace asks for every line it writes: codes up to this many are
// found by index (a game has a few dozen types), others by a search.
constexpr int32_t INDEXED_CODES = 4096;
std::vector<const char*> by_code;

}  // namespace

void read_type_names() {
    names.clear();
    by_code.clear();
    for (const CodeBlock& b : code_blocks()) {
        // Only a block whose first word really is TYPE names a type: a map
        // that does not fit the image names nothing.
        if (!valid_words(b.first, 2) || (uint32_t(mem[b.first]) & 0xFFu) != OP_TYPE) continue;
        names.push_back({mem[b.first + 1], b.name});
    }
    by_code.assign(INDEXED_CODES, nullptr);
    // The first block of a code wins, as in the search below.
    for (auto n = names.rbegin(); n != names.rend(); ++n)
        if (n->code >= 0 && n->code < INDEXED_CODES) by_code[size_t(n->code)] = n->name;
}

const char* type_name(int32_t code) {
    if (code >= 0 && code < int32_t(by_code.size())) return by_code[size_t(code)];
    for (const Named& n : names)
        if (n.code == code) return n.name;
    return nullptr;
}

int32_t type_code_named(const char* name) {
    for (const Named& n : names)
        if (std::strcmp(n.name, name) == 0) return n.code;
    return -1;
}

}  // namespace qor
