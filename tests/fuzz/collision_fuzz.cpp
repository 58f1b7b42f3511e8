// collision with any graphs, positions, mirrors, see-through flag, scales
// (huge ones included), rotations and reference points, for a caller and
// three candidates, one of them in a scroll plane: the caller's mask is
// built by the blitter and every candidate walked over it, and every read
// and write must stay inside the graphs and the mask (the sanitizers
// watch). Also out_region and get_real_point on the same records.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tests/fuzz/fuzz_bytes.h"
#include "graphics/colour_tables.h"
#include "graphics/graphic_store.h"
#include "library/builtins.h"
#include "render/layers.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "runtime/scheduler.h"

using namespace qor;

namespace {

struct Reader : FuzzBytes {
    int32_t coordinate() { return mostly_small(220, 400); }
    int32_t scale() {
        uint32_t kind = u(1);
        return kind < 100 ? 100 : kind < 230 ? int32_t(u(2) % 600) : int32_t(u(4));
    }
};

constexpr int32_t FIRST = 20001, REC = 40;

uint8_t* make_graph(Reader& in) {
    int32_t w = int32_t(in.u(1) % 40), h = int32_t(in.u(1) % 40);  // 0 too
    uint8_t* r = alloc_map_record(w, h, 1);
    if (!r) return nullptr;
    uint16_t pt[2] = {uint16_t(in.u(2)), uint16_t(in.u(2))};
    if (pt[0] & 0x8000) pt[0] = uint16_t(pt[0] % 80);
    if (pt[1] & 0x8000) pt[1] = uint16_t(pt[1] % 80);
    std::memcpy(graph_points(r), pt, 4);
    uint8_t* px = graph_pixels(r);
    uint32_t pattern = in.u(1);
    for (int32_t i = 0; i < w * h; i++) px[i] = uint8_t((i * pattern) >> 3);
    return r;
}

void fill(Reader& in, int32_t a, int32_t type, int32_t graph) {
    std::memset(mem + a, 0, sizeof(int32_t) * REC);
    mem[a] = a;
    mem[a + L_type_code] = type;
    mem[a + L_status] = ST_ALIVE;
    mem[a + L_graphic] = graph;
    mem[a + L_pos_x] = in.coordinate();
    mem[a + L_pos_y] = in.coordinate();
    mem[a + L_draw_flags] = int32_t(in.u(1) & 7);
    mem[a + L_scale] = in.scale();
    mem[a + L_rotation] = in.u(1) < 128 ? 0 : int32_t(in.u(4));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        if (!allocate_memory(65536) || !alloc_colour_tables()) std::abort();
        clear_graphics_tables();
        v_function = -1;  // errors give their failure results instead of ending the run
        return true;
    }();
    (void)ready;
    Reader in{data, size};
    uint8_t* graphs[3];
    for (int i = 0; i < 3; i++) {
        graphs[i] = make_graph(in);
        g[0].code_table[1000 + i] = graphs[i];
    }
    id_init = FIRST;
    iloc_len = REC;
    id_start = FIRST + REC;
    id_end = FIRST + 5 * REC;
    std::memset(mem + FIRST, 0, sizeof(int32_t) * REC);
    mem[FIRST] = FIRST;
    const int32_t me = id_start;
    fill(in, me, 1, 1000);
    for (int k = 1; k <= 4; k++) fill(in, me + k * REC, 2, 1000 + int32_t(in.u(1) % 3));
    // The last candidate lives in scroll plane 0.
    mem[me + 4 * REC + L_coord_space] = 1;
    iscroll[0] = {1, 0, in.coordinate(), in.coordinate(), int32_t(in.u(2)), int32_t(in.u(2)), in.coordinate(),
                  in.coordinate()};
    if (in.u(1) & 1) mem[me + L_coord_space] = 1;
    mem[G_mouse + 0] = in.coordinate();
    mem[G_mouse + 1] = in.coordinate();

    id = me;
    for (int call = 0; call < 5; call++) {
        pila[1] = call == 4 ? 0 : 2;
        sp = 1;
        bi_collision();
    }
    pila[1] = me + REC * int32_t(in.u(1) % 5);
    pila[2] = int32_t(in.u(1) % 34) - 1;
    sp = 1;
    bi_out_region();
    pila[1] = 0;
    pila[2] = FIRST - 10;
    pila[3] = FIRST - 9;
    sp = 1;
    bi_get_real_point();

    iscroll[0] = {};
    for (int i = 0; i < 3; i++) {
        g[0].code_table[1000 + i] = nullptr;
        if (graphs[i]) free_map_record(graphs[i]);
    }
    return 0;
}
