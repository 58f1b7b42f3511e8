// Presenting a frame (copy to the 8-bit host surface and the update) on
// SDL's dummy driver, against a plain memcpy of the same bytes; and the
// span-table restore of a few sprites against a complete restore.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/scheduler.h"
#include "video/video.h"

namespace {

using namespace qor;

bool open_screen(int w, int h) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    vga_an = w;
    vga_al = h;
    if (!alloc_screen_buffers()) return false;
    svmode();
    splashtime = 0;
    for (int i = 0; i < w * h; i++) copia[i] = uint8_t(i * 7);
    return vga != nullptr;
}

void BM_Present(benchmark::State& state) {
    int w = int(state.range(0)), h = int(state.range(1));
    if (!open_screen(w, h)) {
        state.SkipWithError("no surface");
        return;
    }
    for (auto _ : state) {
        volcado(copia);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK(BM_Present)->Args({320, 200})->Args({640, 480});

void BM_Memcpy(benchmark::State& state) {
    size_t n = size_t(state.range(0)) * size_t(state.range(1));
    std::vector<uint8_t> src(n, 3), dst(n);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), n);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_Memcpy)->Args({320, 200})->Args({640, 480});

// Twenty 32x32 sprites recorded and restored, as a frame of a typical game.
void BM_RestoreSprites(benchmark::State& state) {
    vga_an = 320;
    vga_al = 200;
    std::vector<uint8_t> dst(320 * 200), src(320 * 200, 5);
    for (auto _ : state) {
        for (int k = 0; k < 20; k++) volcado_parcial((k * 37) % 300, (k * 23) % 180, 32, 32);
        restore(dst.data(), src.data());
        init_volcado();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RestoreSprites);

void BM_RestoreWhole(benchmark::State& state) {
    std::vector<uint8_t> dst(320 * 200), src(320 * 200, 5);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), dst.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RestoreWhole);

}  // namespace

BENCHMARK_MAIN();
