// Source lines in the error lines. When the program has a line map (the
// file qorasm writes beside it, PROGRAM.map, or the copy a bundle carries
// at the end of its program part), run-time error and fault lines end
// with " [file:line, process name]". The map is read once, when the first
// such line is printed: nothing of it touches the running game.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace qor
