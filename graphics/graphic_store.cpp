/*
 * Lookup of graph records by (file, code) and the bookkeeping of file 0's loose maps. lookup_step
 * runs the shared checks in order; graph_lookup raises the failing step's error, while graph_find
 * stays silent, and both leave max_grf set as lookup_step did. Map records are allocated with
 * MAP_LEAD bytes in front, so free_map_record frees record - MAP_LEAD and moves graph_generation.
 * add_map writes into slot 0's code table without checking it.
 */
#include "graphics/graphic_store.h"

#include <cstdlib>

#include "runtime/errors.h"

namespace qor {

void graph_reference_point(const uint8_t* r, int32_t& x, int32_t& y) {
    // Only an x of 65535 marks point 0 as undefined; otherwise the centre is used, e.g. width 101,
    // height 40 gives (50, 20).
    if (graph_point_count(r) > 0 && graph_point_x(r, 0) != 65535) {
        x = graph_point_x(r, 0);
        y = graph_point_y(r, 0);
    } else {
        x = graph_width(r) / 2;
        y = graph_height(r) / 2;
    }
}

namespace {

// Which step of the lookup failed: 0 found, else the error number.
int lookup_step(int32_t file, int32_t code, uint8_t*& rec) {
    rec = nullptr;
    if (file < 0 || file >= MAX_FILES) return 109;
    // Set before the code check, so file 0 with code 2500 leaves max_grf at 2000 and returns 110.
    max_grf = file == 0 ? FILE0_CODES : FPG_CODES;
    if (code < 1 || code >= max_grf) return 110;
    if (!g[file].code_table) return 111;
    rec = g[file].code_table[code];
    return rec ? 0 : 121;
}

}  // namespace

uint8_t* graph_lookup(int32_t file, int32_t code) {
    uint8_t* rec;
    if (int err = lookup_step(file, code, rec)) e(err);
    return rec;
}

uint8_t* graph_find(int32_t file, int32_t code) {
    uint8_t* rec;
    lookup_step(file, code, rec);
    return rec;
}

uint8_t* alloc_map_record(int32_t width, int32_t height, int32_t points) {
    if (width < 0 || height < 0 || points < 0) return nullptr;
    // Sides of new maps reach 32768, so the pixel count needs 64 bits.
    uint64_t bytes = MAP_LEAD + GRAPH_HEADER + 4 * uint64_t(points) + uint64_t(width) * uint64_t(height);
    // With a 32-bit size_t, the 64-bit total can be too large to allocate.
    if (bytes > SIZE_MAX) return nullptr;
    uint8_t* block = static_cast<uint8_t*>(std::malloc(size_t(bytes)));
    if (!block) return nullptr;
    uint8_t* r = block + MAP_LEAD;
    // Only the header and points are zeroed; the pixels are left for the caller to fill.
    std::memset(r, 0, GRAPH_HEADER + 4 * size_t(points));
    rec_set_i32(r, 52, width);
    rec_set_i32(r, 56, height);
    rec_set_i32(r, 60, points);
    return r;
}

void free_map_record(uint8_t* record) {
    if (!record) return;
    std::free(record - MAP_LEAD);
    graph_generation++;
}

bool graph_still_loaded(int32_t file, int32_t code, const uint8_t* record) {
    if (file < 0 || file >= MAX_FILES || code < 0 || code >= FILE0_CODES) return false;
    // Other slots' tables hold only 1000 entries, so a higher code would read past them.
    if (file != 0 && code >= FPG_CODES) return false;
    return g[file].code_table && g[file].code_table[code] == record;
}

int32_t add_map(uint8_t* record) {
    uint8_t** t = g[0].code_table;
    int32_t start = next_map_code;
    // An out-of-range next_map_code restarts the search at 1000.
    if (start < FIRST_MAP_CODE || start >= FILE0_CODES) start = FIRST_MAP_CODE;
    int32_t code = 0;
    for (int32_t c = start; c < FILE0_CODES && !code; c++)
        if (!t[c]) code = c;
    // Wraps round, e.g. start 1998 with 1998 and 1999 taken searches 1000..1997.
    for (int32_t c = FIRST_MAP_CODE; c < start && !code; c++)
        if (!t[c]) code = c;
    if (!code) {
        // Every map code is taken: the map cannot be entered, and running
        // out of codes is running out of room for maps.
        e(100);
        return 0;
    }
    t[code] = record;
    next_map_code = code;
    return code;
}

}  // namespace qor
