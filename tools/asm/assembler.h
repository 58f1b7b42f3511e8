// The assembler: source text to program image words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/asm/diagnostics.h"

namespace qor::asmtool {

// Assembles `source`. On success fills `image` with words 0..N-1 of the
// program image (N = process_area, or the end of the last emitted word in
// the raw form) and returns true; otherwise every problem found is in
// `errors` and the result is false.
bool assemble(const std::string& source, std::vector<int32_t>& image, Diagnostics& errors);

}  // namespace qor::asmtool
