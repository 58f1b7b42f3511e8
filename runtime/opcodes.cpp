/*
 * Expands the opcode list once, on first use, into a 256-entry table and answers lookups by code
 * or by name; codes the list leaves out keep a null name.
 */
#include "runtime/opcodes.h"

#include <strings.h>

namespace qor {

namespace {

struct OpcodeTable {
    OpcodeInfo entries[256];
    OpcodeTable() : entries{} {
#define QOR_OP_FILL(code, name, ops, taken, left) entries[code] = OpcodeInfo{#name, ops, taken, left};
        QOR_OPCODES(QOR_OP_FILL)
#undef QOR_OP_FILL
    }
};

const OpcodeTable& table() {
    static const OpcodeTable t;
    return t;
}

}  // namespace

// Masking the code to its low byte keeps every lookup inside the table.
const OpcodeInfo& opcode_info(uint32_t code) { return table().entries[code & 0xFF]; }

int opcode_by_name(const char* name) {
    for (int c = 0; c < 256; c++) {
        const char* n = table().entries[c].name;
        if (n && strcasecmp(n, name) == 0) return c;
    }
    return -1;
}

}  // namespace qor
