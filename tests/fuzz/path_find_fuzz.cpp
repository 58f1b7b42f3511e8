// The path built-ins with any arguments and any obstacle map: nothing may
// be read or written outside the map and the game's buffer, the map is
// always put back, a result never exceeds the buffer's room, and on small
// maps every result matches the plain model of the search.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/graphic_store.h"
#include "library/builtins.h"
#include "pathfind/pathfind.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "tests/pathfind/path_reference.h"

namespace {

constexpr int32_t IMAGE = 20000, SELF = 101, BUF = 5000, CANARY = 0x5A5A5A5A;

struct Reader {
    const uint8_t* p;
    size_t n;
    uint32_t byte() {
        if (!n) return 0;
        n--;
        return *p++;
    }
    int32_t word() { return int32_t(byte() | byte() << 8 | byte() << 16 | byte() << 24); }
};

int32_t call(void (*fn)(), std::initializer_list<int32_t> args) {
    int i = 1;
    for (int32_t a : args) qor::pila[i++] = a;
    qor::sp = 1;
    fn();
    return qor::pila[1];
}

// Picks a value near the interesting edges, or any value.
int32_t pick(Reader& r, int32_t limit) {
    switch (r.byte() % 4) {
        case 0: return int32_t(r.byte()) - 2;
        case 1: return int32_t(uint32_t(limit) - 2u + r.byte() % 4);
        case 2: return int32_t(uint32_t(r.word()) % uint32_t(limit > 0 ? limit : 1));
        default: return r.word();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qor;
    static bool ready = [] {
        allocate_memory(IMAGE);
        clear_graphics_tables();
        ignore_errors = 1;
        id = SELF;
        return true;
    }();
    (void)ready;
    Reader r{data, size};
    // The map: sides near the limits or small; cells from the input.
    const int32_t w = r.byte() % 8 == 0 ? 250 + int32_t(r.byte() % 8) : 1 + int32_t(r.byte() % 40);
    const int32_t h = r.byte() % 8 == 0 ? 250 + int32_t(r.byte() % 8) : 1 + int32_t(r.byte() % 40);
    uint8_t* rec = alloc_map_record(w, h, 0);
    if (!rec) return 0;
    uint8_t* cells = graph_pixels(rec);
    const uint32_t density = r.byte() % 64;
    for (int32_t i = 0; i < w * h; i++) cells[i] = (r.byte() % 64) < density ? uint8_t(1 + i % 255) : 0;
    const int32_t code = add_map(rec);
    const std::vector<uint8_t> before(cells, cells + size_t(w) * h);

    const int32_t tile = r.byte() % 4 == 0 ? pick(r, 257) : 1 + int32_t(r.byte() % 24);
    const int32_t file = r.byte() % 16 == 0 ? pick(r, 65) : 0;
    const int32_t graph = r.byte() % 16 == 0 ? pick(r, 2000) : code;
    // The world area, for picking points near its edges (any cell size).
    auto area = [&](int32_t cells) { return int32_t(std::clamp<int64_t>(int64_t(tile) * cells, 1, INT32_MAX)); };
    const int32_t area_w = area(w), area_h = area(h);
    mem[SELF + L_pos_x] = pick(r, area_w);
    mem[SELF + L_pos_y] = pick(r, area_h);
    const int32_t x = pick(r, area_w), y = pick(r, area_h);
    const int32_t mode = int32_t(r.byte() % 3);
    const int32_t length = r.byte() % 8 == 0 ? pick(r, 64) : int32_t(r.byte() % 24);
    const int32_t buffer = r.byte() % 8 == 0 ? pick(r, IMAGE) : BUF;
    const bool ordinary = file == 0 && graph == code && tile >= 1 && tile <= 256 && w <= 254 && h <= 254 &&
                          buffer == BUF && length >= 0 && length <= 64;

    for (int32_t k = BUF - 8; k < BUF + 72; k++) mem[k] = CANARY;
    const int32_t n = call(bi_path_find, {mode, file, graph, tile, x, y, buffer, length});
    if (n < 0 || (n > 0 && n > length / 2)) std::abort();
    if (std::memcmp(before.data(), cells, before.size()) != 0) std::abort();  // the map is put back
    if (ordinary) {
        for (int32_t k = BUF - 8; k < BUF; k++)
            if (mem[k] != CANARY) std::abort();
        for (int32_t k = BUF + length; k < BUF + 72; k++)
            if (mem[k] != CANARY) std::abort();
        // Small maps: the same result and buffer as the plain model.
        const int32_t fx = mem[SELF + L_pos_x], fy = mem[SELF + L_pos_y];
        if (w * h <= 1600 && path_in_area({cells, w, h, tile}, x, y) && path_in_area({cells, w, h, tile}, fx, fy)) {
            pathref::Model<uint16_t> model(before, w, h, tile);
            std::vector<int32_t> expect(size_t(length), CANARY);
            if (model.path_find(mode, fx, fy, x, y, expect.data(), length / 2) != n) std::abort();
            if (length > 0 && std::memcmp(expect.data(), mem + BUF, sizeof(int32_t) * size_t(length)) != 0)
                std::abort();
        }
    }
    const int32_t lx = pick(r, area_w), ly = pick(r, area_h);
    const int32_t line = call(bi_path_line, {file, graph, tile, lx, ly});
    const int32_t free_cell = call(bi_path_free, {file, graph, tile, lx, ly});
    if ((line != 0 && line != 1) || (free_cell != 0 && free_cell != 1)) std::abort();

    free_map_record(rec);
    g[0].code_table[code] = nullptr;
    return 0;
}
