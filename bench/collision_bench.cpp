// A frame of collision tests: N processes of 32x32 graphs scattered over a
// 640x480 field (a third of them scaled or rotated), each asking
// collision for every process of their type it touches, as a game's frame
// would. Time per frame, for N from 100 to 2000.
//
//   collision_bench              Google Benchmark timings
//   collision_bench --ir N       one frame of N processes through frame(),
//                                for valgrind --tool=callgrind
//                                (--toggle-collect='*frame*')
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "graphics/colour_tables.h"
#include "graphics/graphic_store.h"
#include "library/builtins.h"
#include "runtime/image_layout.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "runtime/scheduler.h"

using namespace qor;

namespace {

constexpr int32_t FIRST = 100001, REC = 40, SIDE = 32, GRAPH = 1000;

// A round graph with a ragged edge and a hole, reference point in the middle.
uint8_t pixel(int x, int y) {
    int dx = 2 * x - 31, dy = 2 * y - 31;
    if (dx * dx + dy * dy > 900 + (x * 7 % 5) * 40) return 0;
    if ((x - 10) * (x - 10) + (y - 12) * (y - 12) < 6) return 0;
    return uint8_t(16 + (x * 3 + y * 5) % 200);
}

void setup(int n) {
    static bool ready = false;
    if (!ready) {
        if (!allocate_memory(1 << 20) || !alloc_colour_tables()) std::abort();
        clear_graphics_tables();
        uint8_t* r = alloc_map_record(SIDE, SIDE, 1);
        const uint16_t centre[2] = {16, 16};
        std::memcpy(graph_points(r), centre, 4);
        for (int y = 0; y < SIDE; y++)
            for (int x = 0; x < SIDE; x++) graph_pixels(r)[y * SIDE + x] = pixel(x, y);
        g[0].code_table[GRAPH] = r;
        ready = true;
    }
    std::mt19937 rng(n);
    auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    id_init = FIRST;
    iloc_len = REC;
    id_start = FIRST + REC;
    id_end = id_start + (n - 1) * REC;
    std::memset(mem + FIRST, 0, sizeof(int32_t) * REC * (n + 1));
    for (int i = 0; i < n; i++) {
        int32_t p = id_start + i * REC;
        mem[p] = p;
        mem[p + L_type_code] = 2;
        mem[p + L_status] = ST_ALIVE;
        mem[p + L_graphic] = GRAPH;
        mem[p + L_pos_x] = in(0, 639);
        mem[p + L_pos_y] = in(0, 479);
        mem[p + L_scale] = 100;
        if (i % 6 == 1) mem[p + L_scale] = in(50, 200);
        if (i % 6 == 4) mem[p + L_rotation] = in(1, 359999);
    }
}

// One frame: every process collects its hits, then its frame statement
// clears the search.
__attribute__((noinline)) int64_t frame() {
    int64_t hits = 0;
    for (int32_t p = id_start; p <= id_end; p += iloc_len) {
        id = p;
        for (;;) {
            pila[1] = 2;
            sp = 1;
            bi_collision();
            if (pila[1] == 0) break;
            hits++;
        }
        mem[p + L_search_cursor] = mem[p + L_search_type] = 0;
    }
    return hits;
}

void BM_CollisionFrame(benchmark::State& state) {
    setup(int(state.range(0)));
    int64_t hits = 0;
    for (auto _ : state) hits = frame();
    state.counters["hits_per_frame"] = double(hits);
}
BENCHMARK(BM_CollisionFrame)->Arg(100)->Arg(300)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--ir") == 0) {
        setup(std::atoi(argv[2]));
        std::printf("%lld hits in one frame of %s processes.\n", (long long)frame(), argv[2]);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
