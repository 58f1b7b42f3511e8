/*
 * Turns the diagnostics for one file into the text that is printed, sorted by line, with a message
 * repeated on the same line shown only once.
 */
#include "tools/asm/diagnostics.h"

#include <algorithm>

namespace qor::asmtool {

std::string format_diagnostics(const std::string& file, Diagnostics diags) {
    // A stable sort keeps messages on one line in the order they were reported. A repeat is
    // dropped only when it directly follows its twin, so the same message with a different one
    // between them is printed twice.
    std::stable_sort(diags.begin(), diags.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    std::string out;
    for (size_t i = 0; i < diags.size(); i++) {
        if (i > 0 && diags[i].line == diags[i - 1].line && diags[i].message == diags[i - 1].message)
            continue;
        const Diagnostic& d = diags[i];
        out += file + ":" + std::to_string(d.line) + ":";
        // With column 0 neither the column nor the "error:"/"warning:" tag is written, giving
        // "file:line: message".
        if (d.column > 0) out += std::to_string(d.column) + ": " + (d.warning ? "warning" : "error") + ":";
        out += " " + d.message + "\n";
    }
    return out;
}

}  // namespace qor::asmtool
