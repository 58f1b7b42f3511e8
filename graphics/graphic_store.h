// The graphic store: the table of graph files `g`, the graph record every
// renderer reads, the lookup from (file, code) to a record, and the file
// formats through which graphs enter and leave (FPG, MAP, PCX).
//
// A graph record (little-endian):
//   0  code          4  length        8  description[32]   40 file_name[12]
//   52 width (int32) 56 height (int32) 60 point_count n (int32)
//   64 n control points, 16-bit x then y
//   64 + 4n  width * height pixel bytes, row-major, top row first
// Colour 0 is transparent.
//
// File 0 holds the loose maps (codes 1000..1999) next to an FPG that may be
// loaded into slot 0 (codes 1..999). Every file-0 map has an allocation of
// its own whose record starts MAP_LEAD bytes in, so a MAP file read whole
// is used in place and freeing any map frees record - MAP_LEAD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace qor {

constexpr int32_t MAX_FILES = 64;            // slots of `g`
constexpr int32_t FILE0_CODES = 2000;        // entries of slot 0's code table
constexpr int32_t FPG_CODES = 1000;          // entries of other slots' tables
constexpr int32_t FIRST_MAP_CODE = 1000;     // file-0 maps are 1000..1999
constexpr size_t MAP_LEAD = 1330;            // allocation bytes before a map's record
constexpr size_t GRAPH_HEADER = 64;          // record bytes before the points
constexpr int32_t MAX_NEW_MAP_SIDE = 32768;  // new_map width/height limit

struct GraphFile {
    uint8_t* file_image;   // whole FPG as read; set exactly when the slot is in use
    uint8_t** code_table;  // graph records by code; nullptr when nothing is there
};

// Owned here. Other subsystems read them through this header.
extern GraphFile g[MAX_FILES];
extern int32_t next_map_code;  // where the search for a free map code starts
extern int32_t max_grf;        // exclusive code bound of the last lookup's file
// Moves on every release of graph records (unload_fpg, unload_map, ...).
// Whoever keeps a graph's pixels across built-in calls (the scroll and
// mode-7 planes) checks its graphs again with graph_still_loaded when this
// has moved, instead of reading memory the game has freed.
extern uint32_t graph_generation;

// ---- Graph record accessors (r is a record pointer from a code table) ----

inline int32_t rec_i32(const uint8_t* r, size_t off) {
    int32_t v;
    std::memcpy(&v, r + off, 4);
    return v;
}
inline void rec_set_i32(uint8_t* r, size_t off, int32_t v) { std::memcpy(r + off, &v, 4); }

inline int32_t graph_width(const uint8_t* r) { return rec_i32(r, 52); }
inline int32_t graph_height(const uint8_t* r) { return rec_i32(r, 56); }
inline int32_t graph_point_count(const uint8_t* r) { return rec_i32(r, 60); }
// Control point i as unsigned 16-bit values (x = 65535 means undefined).
inline uint16_t graph_point_x(const uint8_t* r, int32_t i) {
    uint16_t v;
    std::memcpy(&v, r + GRAPH_HEADER + 4 * size_t(i), 2);
    return v;
}
inline uint16_t graph_point_y(const uint8_t* r, int32_t i) {
    uint16_t v;
    std::memcpy(&v, r + GRAPH_HEADER + 4 * size_t(i) + 2, 2);
    return v;
}
inline uint8_t* graph_points(uint8_t* r) { return r + GRAPH_HEADER; }
inline uint8_t* graph_pixels(uint8_t* r) {
    return r + GRAPH_HEADER + 4 * size_t(uint32_t(graph_point_count(r)));
}
inline const uint8_t* graph_pixels(const uint8_t* r) {
    return r + GRAPH_HEADER + 4 * size_t(uint32_t(graph_point_count(r)));
}

// Reference point: control point 0, or the centre (width/2, height/2) when
// there is no point 0 or its x is 65535.
void graph_reference_point(const uint8_t* r, int32_t& x, int32_t& y);

// ---- Lookup ----

// The shared lookup: file 0..63 (else error 109), code 1..max_grf-1 (else
// 110; max_grf is set to 2000 for file 0, 1000 otherwise), a code table in
// the slot (else 111), an entry for the code (else 121). nullptr after a
// silenced error.
uint8_t* graph_lookup(int32_t file, int32_t code);

// The same rule without raising errors (sets max_grf when the file is in
// range); nullptr when any step fails.
uint8_t* graph_find(int32_t file, int32_t code);

// Whether `record` is still the graph `code` of file `file`.
bool graph_still_loaded(int32_t file, int32_t code, const uint8_t* record);

// ---- File-0 maps ----

// Allocates a file-0 map: MAP_LEAD bytes, then a record with `width`,
// `height`, `points` control points (all zero) and width*height pixels
// (uncleared). Returns the record, nullptr when memory (or size_t) runs out.
uint8_t* alloc_map_record(int32_t width, int32_t height, int32_t points);
// Frees a file-0 map record (the allocation MAP_LEAD bytes before it).
void free_map_record(uint8_t* record);
// Enters a file-0 map record under a new code (searching from
// next_map_code to 1999, then from 1000). Returns the code, or 0 when all
// 1000 codes are in use (error 100 is raised; the caller keeps the record).
int32_t add_map(uint8_t* record);

// ---- Start-up ----

// Clears `g`, allocates slot 0's permanent 2000-entry table (fatal
// out-of-memory stop when it cannot), resets next_map_code.
void clear_graphics_tables();

// ---- File formats ----

// Writers: 0 on success, 1 when memory runs out, 2 when writing failed,
// 3 when the sizes do not fit the format (PCX: 1..32768, MAP: 0..65535).
// Writes a PCX file (header, data, marker 12, palette*4) to `f`. The
// palette holds 6-bit components.
int graba_PCX_pal(const uint8_t* pixels, int32_t width, int32_t height, FILE* f,
                  const uint8_t* palette768);
// As graba_PCX_pal with the game palette `paleta`.
int graba_PCX(const uint8_t* pixels, int32_t width, int32_t height, FILE* f);
// Writes a MAP file with `paleta` and no control points.
int graba_MAP(const uint8_t* pixels, int32_t width, int32_t height, FILE* f);

// Writes a PCX image to `path` (6-bit palette of 768 bytes). True when the
// file was written whole. For snapshots and frame dumps.
bool save_pcx_image(const char* path, const uint8_t* pixels, int32_t width, int32_t height,
                    const uint8_t* palette768);

}  // namespace qor
