/*
 * Renders a LineMap in the text format described with LineMap, and fills in the program file's
 * length and zlib CRC-32 checksum.
 */
#include "tools/asm/line_map.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace qor::asmtool {

std::string format_line_map(const LineMap& map, const std::string& source) {
    std::string out = "qorvane-map 1\nsource " + source + "\n";
    if (map.program_bytes > 0) {
        char crc[9];
        // Eight hex digits plus the terminating zero fill the nine bytes.
        std::snprintf(crc, sizeof crc, "%08x", unsigned(map.program_crc));
        out += "program " + std::to_string(map.program_bytes) + " " + crc + "\n";
    }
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

void describe_program_file(LineMap& map, const std::vector<uint8_t>& file) {
    map.program_bytes = file.size();
    map.program_crc = uint32_t(crc32(0L, file.data(), uInt(file.size())));
}

}  // namespace qor::asmtool
