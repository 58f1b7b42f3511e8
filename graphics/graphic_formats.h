// Reading FPG, MAP and PCX files that are already in memory. These work
// on the buffer alone: no errors raised, no palette touched, nothing
// entered in `g`, so the loaders and the fuzz harnesses share them. Every
// size in a file is checked against the buffer before it is used.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

constexpr size_t FPG_PALETTE = 8;         // offset of an FPG's palette
constexpr size_t FPG_FIRST_RECORD = 1352; // offset of an FPG's first graph
constexpr size_t MAP_PALETTE = 48;        // offset of a MAP's palette
constexpr size_t MAP_POINT_COUNT = 1392;  // offset of a MAP's 16-bit point count
constexpr size_t MAP_HEADER = 1394;       // bytes of a MAP before its points
constexpr size_t PCX_HEADER = 128;

bool is_fpg_magic(const uint8_t* data, size_t size);
bool is_map_magic(const uint8_t* data, size_t size);
// The PCX signature the loader accepts: encoding 1, 8 bits, 1 plane.
bool is_pcx_signature(const uint8_t* data, size_t size);

// ---- FPG ----

struct FpgWalk {
    size_t end;       // offset where the walk stopped
    int32_t entered;  // records entered (a repeated code counts each time)
    bool damaged;     // stopped at a record whose sizes do not fit
};

// Enters every graph record of an FPG image into `table` (FPG_CODES
// entries) under its code, from FPG_FIRST_RECORD on. The walk ends at the
// end of the data, at a record whose code is outside 1..999, or at a
// damaged record (not entered): length not above 0, header, points or
// pixels not inside `length`, or `length` running past the end.
FpgWalk fpg_walk(uint8_t* data, size_t size, uint8_t** table);

// ---- MAP ----

// Turns a MAP file read whole into a file-0 map record in place (the
// record begins MAP_LEAD bytes into `data`, over the bytes that precede
// the control points). nullptr when the file is shorter than its sizes
// say. `data` must be the allocation (freeing the map frees it).
uint8_t* map_record_in_place(uint8_t* data, size_t size);

// ---- PCX ----

struct PcxHeader {
    int32_t width, height;
    int32_t bytes_per_line, planes;
};
// Reads the header fields the loader uses; false when `size` is below the
// header's length.
bool pcx_header(const uint8_t* data, size_t size, PcxHeader& h);

struct PcxDecoded {
    size_t consumed;  // data bytes read
    bool complete;    // the data went past the image; false: they ended first
};

// Run-length decoding into `out` (width * height bytes, cleared first).
// Never reads past data + size nor writes past out + width * height.
PcxDecoded pcx_decode(const uint8_t* data, size_t size, uint8_t* out, int32_t width, int32_t height,
                      int32_t bytes_per_line, int32_t planes);

enum class PcxRead { ok, rejected, no_memory };

// Makes a file-0 map record (allocated with alloc_map_record) from a whole
// PCX file; `palette` receives its palette as 6-bit components. Rejected:
// no PCX signature, an empty or negative size, scanlines shorter than the
// picture, more pixels than the data could ever hold, data that end
// before the picture does, or no room for the palette after them.
PcxRead pcx_to_map(const uint8_t* data, size_t size, uint8_t*& record, uint8_t palette[768]);

// Run-length encoding of width * height pixels; runs never continue past
// the end of a row nor beyond 63. `out` must hold 2 * width * height
// bytes; returns the bytes written.
size_t pcx_encode(const uint8_t* pixels, int32_t width, int32_t height, uint8_t* out);

}  // namespace qor
