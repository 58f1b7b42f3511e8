// Scroll and mode-7 planes with any window (also reaching past a screen
// allocated to its exact size), any graph sizes, wrap flags, record values,
// camera positions and moves, and processes inside them. Every read must
// stay inside the graphs and every write inside the screen (the sanitizers
// watch both), and after every drawing the window of a scroll plane must
// equal its graphs at the plane's position (checked here, abort if not).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "tests/fuzz/fuzz_bytes.h"
#include "graphics/colour_tables.h"
#include "graphics/graphic_store.h"
#include "library/builtins.h"
#include "library/maths.h"
#include "render/mode7.h"
#include "render/render.h"
#include "render/scroll_plane.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "runtime/scheduler.h"
#include "video/video.h"

using namespace qor;

namespace {

constexpr int32_t P = 30001, LEN = 40, PROCESSES = 4;

struct Reader : FuzzBytes {
    int32_t value(int32_t small) { return mostly_small(200, small); }
};

uint8_t* add_graph(int32_t code, int32_t w, int32_t h, Reader& in) {
    uint8_t* r = alloc_map_record(w, h, 1);
    if (!r) std::abort();
    const uint16_t point[2] = {uint16_t(in.u(2)), uint16_t(in.u(2))};
    std::memcpy(graph_points(r), point, 4);
    uint8_t seed = uint8_t(in.u(1)), holes = uint8_t(in.u(1) % 4);
    uint8_t* px = graph_pixels(r);
    for (int32_t i = 0; i < w * h; i++) px[i] = (holes && i % (holes + 1) == 0) ? 0 : uint8_t(seed + i);
    g[0].code_table[code] = r;
    return r;
}

int32_t floor_mod(int64_t a, int64_t m) { return int32_t(((a % m) + m) % m); }

// The window of plane n against the graphs of its layers at the positions
// they hold.
void check_window(int32_t n) {
    const ScrollRuntime& s = iscroll[n];
    const ScrollPlane& p = scroll_plane[n];
    auto pixel = [](const ScrollLayer& l, int32_t j, int32_t k) {
        return l.pixels[size_t(floor_mod(int64_t(l.y) + k, l.gh)) * size_t(l.gw) +
                        size_t(floor_mod(int64_t(l.x) + j, l.gw))];
    };
    for (int32_t k = 0; k < s.al; k++)
        for (int32_t j = 0; j < s.an; j++) {
            int64_t x = int64_t(s.x) + j, y = int64_t(s.y) + k;
            if (x < 0 || y < 0 || x >= vga_an || y >= vga_al) continue;
            uint8_t c = pixel(p.layer[0], j, k);
            if (s.on == 2 && c == 0) c = pixel(p.layer[1], j, k);
            if (copia[size_t(y) * size_t(vga_an) + size_t(x)] != c) std::abort();
        }
}

void call(void (*handler)(), std::initializer_list<int32_t> args) {
    int i = 1;
    for (int32_t a : args) pila[i++] = a;
    sp = 1;
    handler();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        if (!allocate_memory(65536) || !alloc_colour_tables()) std::abort();
        clear_graphics_tables();
        init_sin_cos();
        v_function = -1;  // errors draw nothing instead of ending the run
        iloc_len = LEN;
        id_start = P;
        id_end = P + (PROCESSES - 1) * LEN;
        return true;
    }();
    (void)ready;
    Reader in{data, size};
    vga_an = 1 + int32_t(in.u(1) % 96);
    vga_al = 1 + int32_t(in.u(1) % 64);
    std::vector<uint8_t> screen(size_t(vga_an) * size_t(vga_al), 9);
    copia = screen.data();
    region[1] = {int32_t(int8_t(in.u(1))), int32_t(int8_t(in.u(1))) + 64, int32_t(int8_t(in.u(1))),
                 int32_t(int8_t(in.u(1))) + 48};
    if (region[1].x1 < region[1].x0) region[1].x1 = region[1].x0;
    if (region[1].y1 < region[1].y0) region[1].y1 = region[1].y0;

    add_graph(1000, int32_t(in.u(1) % 80), 1 + int32_t(in.u(1) % 60), in);  // width 0: no graph
    add_graph(1001, 1 + int32_t(in.u(1) % 80), 1 + int32_t(in.u(1) % 60), in);
    // The processes' graph is wholly transparent: blitted (its reads are
    // watched) without covering the plane's pixels the check compares.
    uint8_t* dot = add_graph(1002, 1 + int32_t(in.u(1) % 8), 1 + int32_t(in.u(1) % 8), in);
    std::memset(graph_pixels(dot), 0, size_t(graph_width(dot)) * size_t(graph_height(dot)));

    for (int i = 0; i < PROCESSES; i++) {
        int32_t p = P + i * LEN;
        std::memset(mem + p, 0, FIXED_LOCAL_WORDS * sizeof(int32_t));
        mem[p] = p;
        mem[p + L_status] = ST_ALIVE;
        mem[p + L_coord_space] = int32_t(in.u(1) % 3);
        mem[p + L_graphic] = 1002;
        mem[p + L_scale] = 100;
        mem[p + L_pos_x] = in.value(200);
        mem[p + L_pos_y] = in.value(200);
        mem[p + L_rotation] = in.value(400000);
        mem[p + L_coord_denominator] = int32_t(int8_t(in.u(1)));
    }

    int32_t* srec = mem + G_scroll;
    std::memset(srec, 0, SCROLL_RECORD_WORDS * sizeof(int32_t));
    srec[2] = int32_t(int8_t(in.u(1)));
    srec[3] = int32_t(in.u(1) % 8);
    srec[4] = int32_t(in.u(1) % 3) - 1;
    srec[5] = int32_t(in.u(1) % 3) - 1;
    bool two = in.u(1) & 1;
    call(bi_start_scroll, {0, 0, 1000, two ? 1001 : 0, 1, int32_t(in.u(1) & 15)});
    if (iscroll[0].on) {
        for (int step = 0; step < 12; step++) {
            uint32_t what = in.u(1) % 4;
            if (what == 0) srec[1] = P + LEN * int32_t(in.u(1) % (PROCESSES + 1));  // a camera, or none
            if (what == 1) srec[1] = 0;
            if (srec[1] == 0) {
                srec[6] = in.value(100);
                srec[7] = in.value(100);
                srec[8] = in.value(100);
                srec[9] = in.value(100);
            } else if (srec[1] >= id_start && srec[1] <= id_end) {
                mem[srec[1] + L_pos_x] = in.value(100);
                mem[srec[1] + L_pos_y] = in.value(100);
            }
            snum = 0;
            if (iscroll[0].on == 1)
                scroll_simple();
            else
                scroll_parallax();
            check_window(0);
        }
        call(bi_stop_scroll, {0});
    }

    int32_t* mrec = mem + G_m7;
    mrec[1] = P + LEN * int32_t(in.u(1) % PROCESSES);
    mrec[2] = in.value(300);
    mrec[3] = in.value(300);
    mrec[5] = in.value(1000);
    mrec[6] = int32_t(in.u(1));
    call(bi_start_mode7, {0, 0, in.u(1) & 1 ? 1000 : 0, 1001, 1, in.value(100)});
    if (im7[0].on) {
        for (int step = 0; step < 4; step++) {
            mem[mrec[1] + L_rotation] = in.value(800000);
            pinta_m7(0);
        }
        call(bi_stop_mode7, {0});
    }

    for (int32_t code = 1000; code <= 1002; code++) {
        free_map_record(g[0].code_table[code]);
        g[0].code_table[code] = nullptr;
    }
    return 0;
}
