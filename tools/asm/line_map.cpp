#include "tools/asm/line_map.h"

#include <algorithm>

namespace qor::asmtool {

std::string format_line_map(const LineMap& map, const std::string& source) {
    std::string out = "qorvane-map 1\nsource " + source + "\n";
    for (const LineMap::Range& r : map.blocks)
        out += "block " + std::to_string(r.first) + " " + std::to_string(r.end) + " " + r.kind + " " + r.name + "\n";
    std::vector<LineMap::Line> lines = map.lines;
    std::stable_sort(lines.begin(), lines.end(),
                     [](const LineMap::Line& a, const LineMap::Line& b) { return a.address < b.address; });
    int last = -1;
    for (const LineMap::Line& l : lines) {
        if (l.line == last) continue;  // the previous record covers it
        out += "line " + std::to_string(l.address) + " " + std::to_string(l.line) + "\n";
        last = l.line;
    }
    return out;
}

}  // namespace qor::asmtool
