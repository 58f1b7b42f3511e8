// The line map qorasm writes beside a program (game.qor.map), so that the
// runtime can name the source line and the block of a faulting address.
//
// A text file, one record a line, fields separated by one space:
//
//   qorvane-map 1                       first line: the format and its version
//   source NAME                         the source file as given to qorasm
//   program BYTES CRC                   the program file it describes: its
//                                       length and zlib CRC-32 (hex); a map
//                                       that does not match is not used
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
    // The program file written from the image; no `program` record when 0.
    uint64_t program_bytes = 0;
    uint32_t program_crc = 0;
};

// Notes the program file's length and CRC in the map.
void describe_program_file(LineMap& map, const std::vector<uint8_t>& file);

std::string format_line_map(const LineMap& map, const std::string& source);

}  // namespace qor::asmtool
