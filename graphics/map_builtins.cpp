// load_map/pcx, unload_map/pcx, new_map and load_screen: the loose maps of
// file 0.
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/game_text.h"
#include "graphics/graphic_formats.h"
#include "graphics/graphic_store.h"
#include "graphics/palette.h"
#include "graphics/resource_buffer.h"
#include "library/builtins.h"
#include "runtime/errors.h"

namespace qor {

namespace {

// Enters a new map and brings its pixels to the current palette. The code
// is taken first, so a map that finds no code changes nothing.
int32_t enter_loaded_map(uint8_t* record, const uint8_t* file_palette) {
    int32_t code = add_map(record);
    if (!code) {
        free_map_record(record);
        return 0;
    }
    if (!paleta_cargada) adopt_file_palette(file_palette);
    adaptar(graph_pixels(record), int64_t(graph_width(record)) * graph_height(record), file_palette, nullptr);
    return code;
}

// Loads a MAP or PCX file named by a game string; its map code, or 0 after
// a (silenced) error.
int32_t load_map_file(int32_t name_value) {
    game_text_to_slashes(name_value);
    std::string name = game_text(name_value);
    ResourceBuffer rb = read_whole_resource(name.c_str(), 0);
    if (rb.error) {
        e(rb.error == -1 ? 143 : rb.error);
        return 0;
    }
    if (is_map_magic(rb.data, rb.size)) {
        // The file stays in memory as read; its record is made in place.
        uint8_t* r = map_record_in_place(rb.data, rb.size);
        if (!r) {
            std::free(rb.data);
            e(144);
            return 0;
        }
        return enter_loaded_map(r, rb.data + MAP_PALETTE);
    }
    if (is_pcx_signature(rb.data, rb.size)) {
        uint8_t* r;
        uint8_t pal[768];
        PcxRead got = pcx_to_map(rb.data, rb.size, r, pal);
        std::free(rb.data);
        if (got != PcxRead::ok) {
            e(got == PcxRead::no_memory ? 100 : 144);
            return 0;
        }
        return enter_loaded_map(r, pal);
    }
    std::free(rb.data);
    e(144);
    return 0;
}

}  // namespace

void bi_load_map() { result(load_map_file(arg(0))); }

void bi_unload_map() {
    const int32_t code = arg(0);
    if (code < FIRST_MAP_CODE || code >= FILE0_CODES) return;
    uint8_t*& entry = g[0].code_table[code];
    if (!entry) return;
    free_map_record(entry);
    entry = nullptr;
}

void bi_new_map() {
    const int32_t width = arg(0), height = arg(1), cx = arg(2), cy = arg(3), colour = arg(4);
    result(0);
    if (width < 1 || width > MAX_NEW_MAP_SIDE || height < 1 || height > MAX_NEW_MAP_SIDE) {
        e(153);
        return;
    }
    if (colour < 0 || colour > 255) {
        e(154);
        return;
    }
    if (cx < 0 || cx >= width || cy < 0 || cy >= height) {
        e(155);
        return;
    }
    uint8_t* r = alloc_map_record(width, height, 1);
    if (!r) {
        e(100);
        return;
    }
    uint8_t* pt = graph_points(r);
    pt[0] = uint8_t(cx);
    pt[1] = uint8_t(cx >> 8);
    pt[2] = uint8_t(cy);
    pt[3] = uint8_t(cy >> 8);
    std::memset(graph_pixels(r), colour, size_t(width) * size_t(height));
    int32_t code = add_map(r);
    if (!code) free_map_record(r);
    result(code);
}

void bi_load_screen() {
    const int32_t code = load_map_file(arg(0));
    result(0);
    if (!code) return;
    // put_screen takes (file, graph) in two stack slots; the word below this
    // built-in's argument is borrowed for the call and given back after.
    const int32_t saved_sp = sp, below = pila[sp - 1];
    sp = saved_sp - 1;
    pila[sp] = 0;
    pila[sp + 1] = code;
    bi_put_screen();
    sp = saved_sp;
    pila[sp - 1] = below;
    uint8_t*& entry = g[0].code_table[code];
    free_map_record(entry);
    entry = nullptr;
    result(0);
}

}  // namespace qor
