// Error messages tied to source lines.
#pragma once

#include <string>
#include <vector>

namespace qor::asmtool {

struct Diagnostic {
    int line;  // 1-based
    std::string message;
    int column = 0;        // 1-based; 0 when only the line is known
    bool warning = false;  // does not stop the output (unless warnings are errors)
};
using Diagnostics = std::vector<Diagnostic>;

// Sorts by line, drops repeats, and formats as "file:line: message\n",
// or "file:line:column: error: message\n" (or "warning:") when the column
// is known.
std::string format_diagnostics(const std::string& file, Diagnostics diags);

}  // namespace qor::asmtool
