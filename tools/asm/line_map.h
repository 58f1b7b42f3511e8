// The line map qorasm writes beside a program (game.qor.map), so that the
// runtime can name the source line and the block of a faulting address.
//
// A text file, one record a line, fields separated by one space:
//
//   qorvane-map 1                       first line: the format and its version
//   source NAME                         the source file as given to qorasm
//   block FIRST END KIND NAME           words FIRST..END-1 are the block NAME
//                                       (KIND: program, process, function)
//   line ADDRESS LINE                   the instruction or data words from
//                                       ADDRESS on come from source line LINE
//
// `line` records are in address order; an address belongs to the last
// `line` record at or before it. Unknown record names are skipped, so a
// later version may add some.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qor::asmtool {

struct LineMap {
    struct Line {
        int64_t address;
        int line;
    };
    struct Range {
        int64_t first, end;
        const char* kind;
        std::string name;
    };
    std::vector<Line> lines;
    std::vector<Range> blocks;
};

std::string format_line_map(const LineMap& map, const std::string& source);

}  // namespace qor::asmtool
