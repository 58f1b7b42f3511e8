// Graph file formats: PCX decoding and encoding of screen-sized pictures,
// and the FPG record walk over a file of many graphs.
#include <benchmark/benchmark.h>

#include <vector>

#include "graphics/graphic_formats.h"
#include "graphics/graphic_store.h"
#include "tests/graphics/graphic_fixtures.h"

using namespace qor;

namespace {

// Pictures of 640 x 480 with mixed content (range 0) or long runs (1).
gfx::Bytes picture(int kind) {
    gfx::Bytes px = gfx::pattern_pixels(640, 480, 7);
    if (kind == 1)
        for (size_t i = 0; i < px.size(); i++) px[i] = uint8_t((i % 640) / 100 + (i / 640) / 60);
    return px;
}

void BM_PcxEncode(benchmark::State& state) {
    gfx::Bytes px = picture(int(state.range(0)));
    std::vector<uint8_t> out(2 * px.size());
    for (auto _ : state) benchmark::DoNotOptimize(pcx_encode(px.data(), 640, 480, out.data()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(px.size()));
}
BENCHMARK(BM_PcxEncode)->Arg(0)->Arg(1);

void BM_PcxDecode(benchmark::State& state) {
    gfx::Bytes px = picture(int(state.range(0)));
    std::vector<uint8_t> data(2 * px.size() + 1);
    data.resize(pcx_encode(px.data(), 640, 480, data.data()));
    data.push_back(12);
    std::vector<uint8_t> out(px.size());
    for (auto _ : state) {
        PcxDecoded d = pcx_decode(data.data(), data.size(), out.data(), 640, 480, 640, 1);
        benchmark::DoNotOptimize(d.consumed);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(px.size()));
}
BENCHMARK(BM_PcxDecode)->Arg(0)->Arg(1);

// 999 graphs of 32 x 32 with two control points each.
void BM_FpgWalk(benchmark::State& state) {
    std::vector<gfx::Graph> graphs;
    for (int c = 1; c < 1000; c++) {
        gfx::Graph gr;
        gr.code = c;
        gr.width = gr.height = 32;
        gr.points = {{16, 16}, {0, 0}};
        gr.pixels = gfx::Bytes(32 * 32, uint8_t(c));
        graphs.push_back(gr);
    }
    gfx::Bytes file = gfx::fpg_file(gfx::ramp_palette(), graphs);
    std::vector<uint8_t*> table(FPG_CODES);
    for (auto _ : state) {
        FpgWalk w = fpg_walk(file.data(), file.size(), table.data());
        benchmark::DoNotOptimize(w.entered);
    }
}
BENCHMARK(BM_FpgWalk);

}  // namespace

BENCHMARK_MAIN();
