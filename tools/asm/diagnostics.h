// Error messages tied to source lines.
#pragma once

#include <string>
#include <vector>

namespace qor::asmtool {

struct Diagnostic {
    int line;  // 1-based
    std::string message;
};
using Diagnostics = std::vector<Diagnostic>;

// Sorts by line, drops repeats, and formats as "file:line: message\n".
std::string format_diagnostics(const std::string& file, Diagnostics diags);

}  // namespace qor::asmtool
