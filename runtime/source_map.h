// Source lines in the error lines. When the program has a line map (the
// file qorasm writes beside it, PROGRAM.map, or the copy a bundle carries
// at the end of its program part), run-time error and fault lines end
// with " [file:line, process name]". The map is read once, when the first
// such line is printed (or at start-up, when a trace is asked for):
// nothing of it touches the running game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qor {

// Ends the program part of a bundle that carries a line map:
// [program file][map text: M bytes][M: 4 bytes little-endian]["QMAP"].
constexpr char MAP_TAG[4] = {'Q', 'M', 'A', 'P'};
constexpr int MAP_TAIL_BYTES = 8;

// Where the program was read from; the loader calls it once. A bundled
// program lies in bytes [start, start + bytes) of `path`.
void note_program_source(const char* path, bool bundled, long start, long bytes);

// Writes " [file:line, process name]" for the code word `address` into
// `out` (or just " [process name]" when no line is known) and returns
// true; false, with `out` empty, when there is no map or it does not
// cover the address.
bool describe_code_address(int64_t address, char* out, size_t size);

// The same look-ups, for the tracer, which asks for every instruction it
// writes. Reads the map now when it has not been read; false when the
// program has no usable map. The pointers below stay valid from then on.
bool source_map_present();

struct CodePlace {
    const char* source = nullptr;  // the map's source file, when `line` is known
    long line = 0;                 // 0: no source line covers the address
    const char* block = nullptr;   // name of the block that holds it, or nullptr
};
CodePlace code_place(int64_t address);

struct CodeBlock {
    int64_t first, end;  // words first..end-1
    const char* kind;    // "program", "process" or "function"
    const char* name;
};
// The map's blocks in address order (none without a map).
std::vector<CodeBlock> code_blocks();

}  // namespace qor
