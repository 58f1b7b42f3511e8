// Palette installation costs: rebuilding the transparency table (which
// must stay well under 5 ms for any palette) and the nearest-colour search.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <random>

#include "graphics/colour_tables.h"
#include "graphics/palette.h"

using namespace qor;

namespace {

using Palette = std::array<uint8_t, 768>;

// Palettes that stress the grid search differently: the default one,
// uniform noise, 256 distinct colours packed into one grid cell (every
// pair scans a long list), every colour equal, and a grey ramp.
Palette make(int kind) {
    Palette p{};
    std::mt19937 rng(42);
    for (int i = 0; i < 256; i++) {
        uint8_t* c = p.data() + 3 * i;
        switch (kind) {
            case 0: std::memcpy(c, system_dac + 3 * i, 3); break;
            case 1: c[0] = rng() % 64, c[1] = rng() % 64, c[2] = rng() % 64; break;
            case 2: c[0] = 8 + i % 8, c[1] = 8 + (i / 8) % 8, c[2] = 8 + (i / 64) % 8; break;
            case 3: c[0] = c[1] = c[2] = 0; break;
            case 4: c[0] = c[1] = c[2] = uint8_t(i / 4); break;
        }
    }
    return p;
}

const char* kind_name(int kind) {
    static const char* names[] = {"default", "noise", "one_cell", "all_equal", "grey_ramp"};
    return names[kind];
}

void setup() {
    if (!alloc_colour_tables()) std::abort();
}

void BM_GhostRebuild(benchmark::State& state) {
    setup();
    Palette p = make(int(state.range(0)));
    std::memcpy(paleta, p.data(), 768);
    for (auto _ : state) {
        init_ghost();
        crear_ghost();
        benchmark::DoNotOptimize(ghost[12345]);
    }
    state.SetLabel(kind_name(int(state.range(0))));
}
BENCHMARK(BM_GhostRebuild)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// A whole installation: checksum, tables, font colours, one fade step.
void BM_NuevaPaleta(benchmark::State& state) {
    setup();
    load_system_palette();
    for (auto _ : state) {
        nueva_paleta();
        benchmark::DoNotOptimize(dac[0]);
    }
}
BENCHMARK(BM_NuevaPaleta)->Unit(benchmark::kMillisecond);

void BM_FindColor(benchmark::State& state) {
    setup();
    load_system_palette();
    std::mt19937 rng(7);
    std::array<uint8_t, 3 * 1024> targets;
    for (auto& t : targets) t = uint8_t(rng() % 64);
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(find_color(targets[k], targets[k + 1], targets[k + 2]));
        k = (k + 3) % targets.size();
    }
}
BENCHMARK(BM_FindColor);

// The remap table of a graph loaded while a palette is forced.
void BM_RemapTable(benchmark::State& state) {
    setup();
    load_system_palette();
    Palette foreign = make(1);
    uint8_t table[256];
    for (auto _ : state) {
        build_remap_table(foreign.data(), table);
        benchmark::DoNotOptimize(table[200]);
    }
    state.SetLabel("255 searches");
}
BENCHMARK(BM_RemapTable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
