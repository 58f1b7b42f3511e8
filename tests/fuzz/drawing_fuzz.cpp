// The drawing layer with any shapes: kinds, colours, opacity levels,
// regions (also reaching past a smaller screen) and points anywhere in the
// 32-bit range, ellipses up to their row limit, drawn into a screen
// allocated to its exact size. The sanitizers watch every write, and no
// pixel outside the union of the shapes' clip rectangles may change.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/fuzz/fuzz_bytes.h"
#include "graphics/colour_tables.h"
#include "library/builtins.h"
#include "render/drawings.h"
#include "render/layers.h"
#include "render/render.h"
#include "runtime/errors.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "video/video.h"

using namespace qor;

namespace {

struct Reader : FuzzBytes {
    int32_t coordinate() {
        uint32_t kind = u(1);
        if (kind < 180) return int32_t(int16_t(u(2))) % 200;
        if (kind < 220) return int32_t(int16_t(u(2)));
        return int32_t(u(4));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        if (!allocate_memory(65536) || !alloc_colour_tables()) std::abort();
        for (int i = 0; i < 65536; i++) ghost[i] = uint8_t(i * 7 + (i >> 8) * 13);
        v_function = -1;
        return true;
    }();
    (void)ready;
    Reader in{data, size};
    int32_t w = 1 + int32_t(in.u(1) % 120), h = 1 + int32_t(in.u(1) % 100);
    std::vector<uint8_t> screen(size_t(w) * size_t(h), 3);
    uint8_t* old = copia;
    int32_t old_an = vga_an, old_al = vga_al;
    copia = screen.data();
    vga_an = w;
    vga_al = h;
    // Regions made for a larger screen may reach past this one.
    for (int n = 0; n < 4; n++)
        region[n] = {int32_t(int16_t(in.u(2))) % 150, int32_t(int16_t(in.u(2))) % 150,
                     int32_t(int16_t(in.u(2))) % 150, int32_t(int16_t(in.u(2))) % 150};
    clear_drawing_table();
    int shapes = 1 + int(in.u(1) % 8);
    for (int s = 0; s < shapes; s++) {
        pila[1] = 1 + int32_t(in.u(1) % 5);
        pila[2] = int32_t(in.u(1));
        pila[3] = int32_t(in.u(1) % 16);
        pila[4] = int32_t(in.u(1) % 4);
        for (int i = 5; i <= 8; i++) pila[i] = in.coordinate();
        if (in.u(1) < 40) {  // tall ellipses around the row limit
            pila[6] = int32_t(int16_t(pila[6]));
            pila[8] = pila[6] + int32_t(in.u(2) % 1100);
        }
        sp = 1;
        bi_draw();
    }
    pinta_drawings();
    record_drawing_boxes();
    // Nothing outside the shapes' clip rectangles (cut to the screen) changed.
    std::vector<uint8_t> allowed(screen.size(), 0);
    for (const Drawing& d : drawing) {
        if (d.kind == DRAW_FREE) continue;
        const Region& r = region[d.region];
        for (int32_t y = r.y0 < 0 ? 0 : r.y0; y < r.y1 && y < h; y++)
            for (int32_t x = r.x0 < 0 ? 0 : r.x0; x < r.x1 && x < w; x++) allowed[size_t(y) * w + x] = 1;
    }
    for (size_t i = 0; i < screen.size(); i++)
        if (!allowed[i] && screen[i] != 3) std::abort();
    clear_drawing_table();
    copia = old;
    vga_an = old_an;
    vga_al = old_al;
    return 0;
}
