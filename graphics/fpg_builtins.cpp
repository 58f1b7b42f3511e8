// load_fpg and unload_fpg.
#include <cstdint>
#include <cstdio>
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
#include "runtime/progress.h"

namespace qor {

namespace {

// Addresses in the progress lines are shown in 32 bits, as they always were.
unsigned addr(const void* p) { return unsigned(uintptr_t(p)); }

// Slot 0's table is permanent; the others come and go with their files.
void release_table(int32_t n, uint8_t** table) {
    if (n != 0) std::free(table);
}

// Puts every graph of the new file into the current palette while one is
// forced. Going through the code table remaps each record once.
void remap_graphs(const uint8_t* file_palette, uint8_t** table) {
    if (!adaptar_paleta || palette_crc(file_palette) == palcrc) return;
    uint8_t remap[256];
    build_remap_table(file_palette, remap);
    for (int32_t c = 1; c < FPG_CODES; c++)
        if (uint8_t* r = table[c])
            adaptar(graph_pixels(r), int64_t(graph_width(r)) * graph_height(r), file_palette, remap);
}

}  // namespace

void bi_load_fpg() {
    const int32_t name_value = arg(0);
    result(0);
    int32_t n = 0;
    while (n < MAX_FILES && g[n].file_image) n++;
    if (n == MAX_FILES) {
        e(104);
        return;
    }
    uint8_t** table;
    if (n == 0) {
        table = g[0].code_table;
        std::memset(table, 0, FPG_CODES * sizeof(uint8_t*));
    } else {
        table = static_cast<uint8_t**>(std::calloc(FPG_CODES, sizeof(uint8_t*)));
        if (!table) {
            e(100);
            return;
        }
    }
    game_text_to_slashes(name_value);
    std::string name = game_text(name_value);
    progress("fpg wanted is [%s]\n", name.c_str());
    // The slack lets a walk that stops at the end read a code there safely.
    ResourceBuffer rb = read_whole_resource(name.c_str(), 8);
    if (rb.error) {
        release_table(n, table);
        e(rb.error == -1 ? 105 : rb.error);
        return;
    }
    progress("ptr is %x\n", addr(rb.data));
    progress("read %d bytes of %d\n", int(rb.size), int(rb.length));
    progress("fpg pointer is %x\n", addr(rb.data));
    // Shorter than its fixed part (palette and colour ranges), it is no FPG.
    if (!is_fpg_magic(rb.data, rb.size) || rb.size < FPG_FIRST_RECORD) {
        std::free(rb.data);
        release_table(n, table);
        e(106);
        return;
    }
    g[n].file_image = rb.data;
    const uint8_t* pal = rb.data + FPG_PALETTE;
    if (!paleta_cargada) adopt_file_palette(pal);
    g[n].code_table = table;
    progress("num: %d ptr: %x\n", n, addr(rb.data));
    FpgWalk w = fpg_walk(rb.data, rb.size, table);
    if (w.damaged)
        std::fprintf(stderr, "qorvane: %s: damaged graph record at byte %zu; the graphs after it are not loaded\n",
                     name.c_str(), w.end);
    remap_graphs(pal, table);
    progress("fpg search ended, %x: ptr: %x\n", addr(rb.data + w.end), addr(rb.data));
    result(n);
}

void bi_unload_fpg() {
    const int32_t n = arg(0);
    result(0);
    // A negative number is as far out of range as one above 63.
    if (n < 0 || n >= MAX_FILES) {
        e(109);
        return;
    }
    if (g[n].file_image) {
        std::free(g[n].file_image);
        g[n].file_image = nullptr;
    } else {
        e(109);
    }
    graph_generation++;
    if (n == 0) {
        std::memset(g[0].code_table, 0, FPG_CODES * sizeof(uint8_t*));
    } else {
        std::free(g[n].code_table);
        g[n].code_table = nullptr;
    }
}

}  // namespace qor
