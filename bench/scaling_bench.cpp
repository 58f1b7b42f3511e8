// The scaled presentation: a 320x200 8-bit frame drawn enlarged into a
// window surface (960x600 and 1920x1200, 32 and 16 bits a pixel, and 8
// for 8-bit displays), against SDL's own 8-to-32-bit conversion of the
// unscaled frame and a memcpy of as many bytes as the scaler writes.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "video/scaling.h"

namespace {

using namespace qor;

constexpr int W = 320, H = 200;

std::vector<uint8_t> frame() {
    std::vector<uint8_t> f(size_t(W) * H);
    for (size_t i = 0; i < f.size(); i++) f[i] = uint8_t(i * 7 + i / 320);
    return f;
}

// Args: output width, bytes a pixel.
void BM_ScalePicture(benchmark::State& state) {
    int32_t factor = int32_t(state.range(0)) / W, bpp = int32_t(state.range(1));
    ScaleRequest r;
    r.fixed_factor = factor;
    WindowPlan p = plan_window(W, H, r);
    std::vector<uint8_t> src = frame();
    uint32_t lut[256];
    for (uint32_t i = 0; i < 256; i++) lut[i] = bpp == 1 ? i : 0xFF000000u | i * 0x010203u;
    int32_t pitch = p.window_w * bpp;
    std::vector<uint8_t> dst(size_t(pitch) * size_t(p.window_h));
    for (auto _ : state) {
        scale_picture(p, src.data(), W, lut, dst.data(), pitch, bpp);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dst.size()));
}
BENCHMARK(BM_ScalePicture)
    ->Args({960, 4})
    ->Args({1920, 4})
    ->Args({960, 2})
    ->Args({1920, 2})
    ->Args({960, 1})
    ->Args({1920, 1})
    ->Unit(benchmark::kMicrosecond);

// The same with 4:3 aspect correction: 320x200 to 1920x1440.
void BM_ScalePictureAspect(benchmark::State& state) {
    ScaleRequest r;
    r.fixed_factor = 6;
    r.aspect = true;
    WindowPlan p = plan_window(W, H, r);
    std::vector<uint8_t> src = frame();
    uint32_t lut[256];
    for (uint32_t i = 0; i < 256; i++) lut[i] = 0xFF000000u | i * 0x010203u;
    std::vector<uint8_t> dst(size_t(p.window_w) * 4 * size_t(p.window_h));
    for (auto _ : state) {
        scale_picture(p, src.data(), W, lut, dst.data(), p.window_w * 4, 4);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dst.size()));
}
BENCHMARK(BM_ScalePictureAspect)->Unit(benchmark::kMicrosecond);

// SDL's conversion of the unscaled 8-bit frame into a 32-bit surface, as
// SDL does it for an 8-bit window on a 24-bit display.
void BM_SdlConvert8To32(benchmark::State& state) {
    SDL_Surface* s8 = SDL_CreateRGBSurface(SDL_SWSURFACE, W, H, 8, 0, 0, 0, 0);
    SDL_Surface* s32 = SDL_CreateRGBSurface(SDL_SWSURFACE, W, H, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    if (!s8 || !s32) {
        state.SkipWithError("no surfaces");
        return;
    }
    SDL_Color colours[256];
    for (int i = 0; i < 256; i++) colours[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3), 0};
    SDL_SetPalette(s8, SDL_LOGPAL, colours, 0, 256);
    std::vector<uint8_t> src = frame();
    for (int y = 0; y < H; y++) std::memcpy(static_cast<uint8_t*>(s8->pixels) + y * s8->pitch, &src[size_t(y) * W], W);
    for (auto _ : state) {
        SDL_BlitSurface(s8, nullptr, s32, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
    SDL_FreeSurface(s8);
    SDL_FreeSurface(s32);
}
BENCHMARK(BM_SdlConvert8To32)->Unit(benchmark::kMicrosecond);

// A memcpy of the scaler's output: the floor for writing that many bytes.
void BM_MemcpyOutput(benchmark::State& state) {
    size_t n = size_t(state.range(0)) * size_t(state.range(0)) * 10 / 16 * size_t(state.range(1));
    std::vector<uint8_t> src(n, 3), dst(n);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), n);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_MemcpyOutput)->Args({960, 4})->Args({1920, 4})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
