/*
 * Tells which image words are instructions, operands, data or reserved by following control flow,
 * not by guessing from values, and records every address that is jumped to. Tracer marks the local
 * template reserved, then traces from the start address. It then scans for the generated entry
 * pattern to find processes that only pushed addresses reach. decode claims an instruction and its
 * operands together, queues its successors, and skips words already claimed, so each word is
 * decoded at most once. trace_code runs this once and returns the map.
 */
#include "tools/asm/code_map.h"

#include <cstddef>

#include "runtime/image_layout.h"
#include "runtime/opcodes.h"

namespace qor::asmtool {

// For these opcodes, the first operand is an image address that is traced and marked as a target.
bool operand_is_address(uint32_t opcode) {
    switch (opcode) {
        case OP_JMP: case OP_JF: case OP_CASE: case OP_CASERANGE:
        case OP_CALLP: case OP_CLONE: case OP_PRIVDATA: return true;
        default: return false;
    }
}

namespace {

class Tracer {
public:
    explicit Tracer(const std::vector<int32_t>& image) : im_(image), n_(int64_t(image.size())) {
        map_.role.assign(image.size(), WordRole::Data);
        // One extra slot lets the address just past the last word be marked, which mark_target
        // allows.
        map_.target.assign(image.size() + 1, false);
        // The template is data by definition, whatever its words look like.
        int64_t t = image[H_LOCAL_TEMPLATE], count = image[H_PUBLIC_COUNT];
        // Template addresses that are negative or past the end are skipped.
        for (int64_t a = t; a < t + count && a < n_; a++)
            if (a >= 0) map_.role[size_t(a)] = WordRole::Reserved;
    }

    CodeMap run() {
        mark_target(im_[H_START_IP]);
        mark_target(im_[H_LOCAL_TEMPLATE]);
        trace(im_[H_START_IP]);
        // Generated entries: TYPE c, [NOP], PARAMS n. Processes reached only
        // through a pushed address are found this way.
        for (int64_t a = FIRST_PROGRAM_WORD; a + 3 < n_; a++) {
            if (im_[size_t(a)] != OP_TYPE || map_.role[size_t(a)] != WordRole::Data) continue;
            int32_t next = im_[size_t(a + 2)];
            if (next == OP_PARAMS || (next == OP_NOP && im_[size_t(a + 3)] == OP_PARAMS)) trace(a);
        }
        return std::move(map_);
    }

private:
    const std::vector<int32_t>& im_;
    int64_t n_;
    CodeMap map_;
    std::vector<int64_t> work_;

    void mark_target(int64_t a) {
        if (a >= H_IMAGE_BYTES && a <= n_) map_.target[size_t(a)] = true;
    }

    // Header words below H_IMAGE_BYTES, addresses past the end and words already given a role are
    // not free. This is what stops loops and makes overlapping decodes fail.
    bool free_word(int64_t a) const { return a >= H_IMAGE_BYTES && a < n_ && map_.role[size_t(a)] == WordRole::Data; }

    void trace(int64_t entry) {
        work_.push_back(entry);
        while (!work_.empty()) {
            int64_t a = work_.back();
            work_.pop_back();
            decode(a);
        }
    }

    // Decodes one instruction at `a` and queues where control goes next.
    void decode(int64_t a) {
        if (!free_word(a)) return;
        uint32_t w = uint32_t(im_[size_t(a)]);
        // Opcodes fit in the low 8 bits, so any larger value is not an instruction.
        if (w > 0xFF) return;  // upper bits set: leave it as data
        const OpcodeInfo& info = opcode_info(w);
        int ops = info.name ? info.operands : 0;
        // Every operand word must be free before anything is claimed; otherwise the whole
        // instruction stays data.
        for (int i = 1; i <= ops; i++)
            if (!free_word(a + i)) return;
        map_.role[size_t(a)] = WordRole::Instruction;
        for (int i = 1; i <= ops; i++) map_.role[size_t(a + i)] = WordRole::Operand;
        int64_t next = a + 1 + ops;
        if (operand_is_address(w)) {
            int64_t to = im_[size_t(a + 1)];
            mark_target(to);
            if (w == OP_PRIVDATA) {
                // The words between PRIVDATA's operands and its target are private data. Control
                // goes on only at the target, never to the next word.
                for (int64_t d = next; d < to && d < n_; d++)
                    if (map_.role[size_t(d)] == WordRole::Data) map_.role[size_t(d)] = WordRole::Reserved;
                work_.push_back(to);
                return;
            }
            work_.push_back(to);
        }
        // Everything else falls through, including conditional jumps, whose target was queued
        // above.
        if (w != OP_JMP && w != OP_RET && w != OP_RETV) work_.push_back(next);
    }
};

}  // namespace

CodeMap trace_code(const std::vector<int32_t>& image) { return Tracer(image).run(); }

}  // namespace qor::asmtool
