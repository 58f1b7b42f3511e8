// The sprite blitter with any graph size, reference point, position,
// angle, size, flags and region, into a target allocated to its exact
// size: every read must stay inside the graph and every write inside the
// target (the sanitizers watch both).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/fuzz/fuzz_bytes.h"
#include "graphics/colour_tables.h"
#include "graphics/graphic_store.h"
#include "render/render.h"
#include "runtime/errors.h"
#include "runtime/memory.h"

using namespace qor;

namespace {

struct Reader : FuzzBytes {
    int32_t coordinate() { return mostly_small(200, 300); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        if (!allocate_memory(65536) || !alloc_colour_tables()) std::abort();
        clear_graphics_tables();
        v_function = -1;  // errors draw nothing instead of ending the run
        return true;
    }();
    (void)ready;
    Reader in{data, size};
    int32_t w = 1 + int32_t(in.u(1) % 70), h = 1 + int32_t(in.u(1) % 70);
    uint16_t cx = uint16_t(in.u(2)), cy = uint16_t(in.u(2));
    int32_t x = in.coordinate(), y = in.coordinate();
    int32_t angle = in.u(1) < 128 ? 0 : int32_t(in.u(4));
    uint32_t size_kind = in.u(1);
    int32_t scale = size_kind < 100 ? 100 : size_kind < 220 ? int32_t(in.u(2) % 1000) : int32_t(in.u(4));
    int32_t flags = int32_t(in.u(1));
    int32_t tw = 1 + int32_t(in.u(1) % 90), th = 1 + int32_t(in.u(1) % 70);
    Region& r = region[3];
    r = {int32_t(int16_t(in.u(2))) % 120, int32_t(int16_t(in.u(2))) % 120, int32_t(int16_t(in.u(2))) % 100,
         int32_t(int16_t(in.u(2))) % 100};
    int32_t region_n = in.u(1) & 1 ? 3 : -1;

    uint8_t* rec = alloc_map_record(w, h, 1);
    if (!rec) return 0;
    const uint16_t point[2] = {cx, cy};
    std::memcpy(graph_points(rec), point, 4);
    uint8_t* px = graph_pixels(rec);
    for (int32_t i = 0; i < w * h; i++) px[i] = uint8_t(in.u(1) + i);
    g[0].code_table[1000] = rec;

    std::vector<uint8_t> target(size_t(tw) * size_t(th), 7);
    put_sprite(0, 1000, x, y, angle, scale, flags, region_n, target.data(), tw, th);

    g[0].code_table[1000] = nullptr;
    free_map_record(rec);
    return 0;
}
