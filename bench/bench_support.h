// What the drawing benchmarks stand on: a headless screen over game memory,
// and a main() with a callgrind mode.
#pragma once

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/colour_tables.h"
#include "runtime/memory.h"
#include "video/video.h"

// SDL's dummy video driver (unless the environment names another), game
// memory of `words` words, the colour tables and a w x h screen.
inline void headless_screen(int32_t words, int w, int h) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) std::abort();
    if (!qor::allocate_memory(words) || !qor::alloc_colour_tables()) std::abort();
    qor::vga_an = w;
    qor::vga_al = h;
    if (!qor::alloc_screen_buffers()) std::abort();
}

// `--ir N` runs each case N times once, for instruction counts under
// callgrind; anything else goes to Google Benchmark.
inline int bench_main(int argc, char** argv, int (*instruction_runs)(int)) {
    if (argc == 3 && std::strcmp(argv[1], "--ir") == 0) return instruction_runs(std::atoi(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
