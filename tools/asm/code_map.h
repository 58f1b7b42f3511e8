// Finds which words of a program image are code, by following the control
// flow from the start address and from every generated process entry.
#pragma once

#include <cstdint>
#include <vector>

namespace qor::asmtool {

enum class WordRole : uint8_t {
    Data,
    Instruction,  // first word of an instruction (or an unknown one-word no-op)
    Operand,      // operand word of the instruction before it
    Reserved,     // not to be decoded: the local template, PRIVDATA words
};

struct CodeMap {
    std::vector<WordRole> role;  // per word of the image
    std::vector<bool> target;    // jump, call and PRIVDATA targets, and size+1 for the end
};

// The instructions whose operand is a code address.
bool operand_is_address(uint32_t opcode);

CodeMap trace_code(const std::vector<int32_t>& image);

}  // namespace qor::asmtool
