// qorgfx's shared palette: the time to settle one palette for the graphs of
// an FPG and move every pixel onto it, against libimagequant quantising and
// remapping each picture alone (the way one would run pngquant on each file;
// its remapping without dithering, as the graphs need).
#include <benchmark/benchmark.h>
#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "tools/gfx/palette_builder.h"

namespace {

// Photographic-looking pictures: smooth gradients in a hue of their own,
// with noise, so thousands of distinct colours; a transparent corner.
std::vector<qorgfx::Image> pictures(int count, int side, bool few_colours) {
    std::vector<qorgfx::Image> out{size_t(count)};
    std::mt19937 rng(7);
    for (int n = 0; n < count; n++) {
        qorgfx::Image& img = out[size_t(n)];
        img.width = img.height = side;
        img.rgba.resize(size_t(side) * size_t(side) * 4);
        for (int y = 0; y < side; y++)
            for (int x = 0; x < side; x++) {
                uint8_t* p = &img.rgba[4 * (size_t(y) * size_t(side) + size_t(x))];
                const double t = double(x + y) / (2.0 * side), hue = n * 0.7;
                const int noise = few_colours ? 0 : int(rng() % 9) - 4;
                for (int k = 0; k < 3; k++) {
                    double v = 128 + 120 * std::sin(hue + k * 2.1 + 3 * t);
                    if (few_colours) v = std::floor(v / 32) * 32;
                    p[k] = uint8_t(std::clamp(int(v) + noise, 0, 255));
                }
                p[3] = x + y < side / 4 ? 0 : 255;
            }
    }
    return out;
}

void BM_SharedPalette(benchmark::State& state) {
    const auto source = pictures(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        auto work = source;
        std::vector<qorgfx::Image*> images;
        for (auto& img : work) images.push_back(&img);
        state.ResumeTiming();
        std::array<uint8_t, 768> palette;
        qorgfx::PaletteOutcome outcome;
        std::string err;
        if (!qorgfx::settle_palette(images, nullptr, palette, outcome, err)) state.SkipWithError(err.c_str());
        benchmark::DoNotOptimize(work[0].pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1) * state.range(1));
}

void BM_ImagequantEachPicture(benchmark::State& state) {
    const auto source = pictures(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
    std::vector<uint8_t> out(size_t(state.range(1)) * size_t(state.range(1)));
    for (auto _ : state) {
        for (const auto& img : source) {
            liq_attr* attr = liq_attr_create();
            liq_set_max_colors(attr, 255);
            liq_image* li = liq_image_create_rgba(attr, img.rgba.data(), img.width, img.height, 0);
            liq_result* res = nullptr;
            if (liq_image_quantize(li, attr, &res) == LIQ_OK) {
                liq_set_dithering_level(res, 0);
                liq_write_remapped_image(res, li, out.data(), out.size());
                liq_result_destroy(res);
            }
            liq_image_destroy(li);
            liq_attr_destroy(attr);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1) * state.range(1));
}

// {pictures, side, few colours}
#define CASES ->Args({1, 256, 0})->Args({8, 128, 0})->Args({8, 128, 1})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_SharedPalette) CASES;
BENCHMARK(BM_ImagequantEachPicture) CASES;

}  // namespace

BENCHMARK_MAIN();
