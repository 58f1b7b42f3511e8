// The assembler: source text to program image words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/asm/checks.h"
#include "tools/asm/diagnostics.h"
#include "tools/asm/line_map.h"

namespace qor::asmtool {

// Assembles `source`. On success fills `image` with words 0..N-1 of the
// program image (N = process_area, or the end of the last emitted word in
// the raw form) and returns true; otherwise every problem found is in
// `errors` and the result is false.
bool assemble(const std::string& source, std::vector<int32_t>& image, Diagnostics& errors);

// The same with the flow checks of `options` (their warnings are added to
// `diags` but do not make it fail) and, when `map` is given, the line map
// of the image.
bool assemble(const std::string& source, std::vector<int32_t>& image, Diagnostics& diags,
              const AsmOptions& options, LineMap* map);

}  // namespace qor::asmtool
