// The disassembler: program image words to a listing in the raw form,
// which the assembler turns back into the same words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qor::asmtool {

// `image` holds words 0..N-1 with N >= 10 (as parse_program_file returns).
std::string disassemble(const std::vector<int32_t>& image);

}  // namespace qor::asmtool
