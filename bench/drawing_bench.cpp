// The drawing layer's rasterisers against SDL_gfx's primitives on the same
// 8-bit 320x200 screen: lines (the same endpoints, every slope), filled
// boxes and filled ellipses, opaque. Ours are timed as the layer calls them
// per shape (line, fill_box, circulo), SDL_gfx through
// lineColor, boxColor and filledEllipseColor.
//
//   drawing_bench                Google Benchmark timings; items are pixels
//   drawing_bench --ir N         runs each case N times through its own
//                                function, for valgrind --tool=callgrind
//                                (inclusive cost of ir_* / pixels drawn)
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef QORVANE_HAVE_SDL_GFX
#include <SDL_gfxPrimitives.h>
#endif

#include "bench/bench_support.h"
#include "graphics/colour_tables.h"
#include "render/drawings.h"
#include "render/render.h"
#include "runtime/memory.h"
#include "video/video.h"

using namespace qor;

namespace {

constexpr int SW = 320, SH = 200;
SDL_Surface* sdl_screen = nullptr;

struct Shape {
    int x0, y0, x1, y1;
};
std::vector<Shape> lines, boxes, ellipses;

void setup() {
    static bool done = false;
    if (done) return;
    done = true;
    headless_screen(1 << 20, SW, SH);
    SDL_Color colours[256];
    for (int i = 0; i < 256; i++) colours[i] = {Uint8(i), Uint8(255 - i), Uint8(i * 3), 0};
    sdl_screen = SDL_CreateRGBSurface(SDL_SWSURFACE, SW, SH, 8, 0, 0, 0, 0);
    if (!sdl_screen) std::abort();
    SDL_SetColors(sdl_screen, colours, 0, 256);
    // Lines from a point to one on the opposite side, every direction;
    // boxes of 40x30 and ellipses of 60x40 around the screen.
    for (int i = 0; i < 64; i++) {
        int a = (i * 37) % SW, b = (i * 53) % SH;
        lines.push_back({a, b, SW - 1 - (i * 11) % SW, SH - 1 - (i * 29) % SH});
        int x = (i * 41) % (SW - 60), y = (i * 23) % (SH - 40);
        boxes.push_back({x, y, x + 39, y + 29});
        ellipses.push_back({x, y, x + 59, y + 39});
    }
    clipx0 = clipy0 = 0;
    clipx1 = SW;
    clipy1 = SH;
    color = 77;
    line_fx = 15;
    set_pen();
}

void our_line(const Shape& s) { line(s.x0, s.y0, s.x1, s.y1); }
void our_box(const Shape& s) { fill_box(s.x0, s.y0, s.x1, s.y1); }
void our_ellipse(const Shape& s) { circulo(s.x0, s.y0, s.x1, s.y1, true); }

#ifdef QORVANE_HAVE_SDL_GFX
constexpr Uint32 GFX_COLOUR = 0x4DB2E7FF;  // opaque
void gfx_line(const Shape& s) { lineColor(sdl_screen, Sint16(s.x0), Sint16(s.y0), Sint16(s.x1), Sint16(s.y1), GFX_COLOUR); }
void gfx_box(const Shape& s) { boxColor(sdl_screen, Sint16(s.x0), Sint16(s.y0), Sint16(s.x1), Sint16(s.y1), GFX_COLOUR); }
void gfx_ellipse(const Shape& s) {
    filledEllipseColor(sdl_screen, Sint16((s.x0 + s.x1) / 2), Sint16((s.y0 + s.y1) / 2), Sint16((s.x1 - s.x0) / 2),
                       Sint16((s.y1 - s.y0) / 2), GFX_COLOUR);
}
#endif

// Pixels one pass over `shapes` writes: counted on a blank screen.
int64_t pixels_of(void (*draw)(const Shape&), const std::vector<Shape>& shapes) {
    int64_t n = 0;
    for (const Shape& s : shapes) {
        std::memset(copia, 0, size_t(SW) * SH);
        draw(s);
        for (int i = 0; i < SW * SH; i++) n += copia[i] != 0;
    }
    return n;
}
#ifdef QORVANE_HAVE_SDL_GFX
int64_t gfx_pixels_of(void (*draw)(const Shape&), const std::vector<Shape>& shapes) {
    int64_t n = 0;
    for (const Shape& s : shapes) {
        std::memset(sdl_screen->pixels, 0, size_t(sdl_screen->pitch) * SH);
        draw(s);
        const uint8_t* p = static_cast<const uint8_t*>(sdl_screen->pixels);
        for (int y = 0; y < SH; y++)
            for (int x = 0; x < SW; x++) n += p[y * sdl_screen->pitch + x] != 0;
    }
    return n;
}
#endif

void run(benchmark::State& state, void (*draw)(const Shape&), const std::vector<Shape>& shapes, int64_t pixels) {
    for (auto _ : state)
        for (const Shape& s : shapes) draw(s);
    state.SetItemsProcessed(int64_t(state.iterations()) * pixels);
}

void BM_LineOurs(benchmark::State& st) { setup(); run(st, our_line, lines, pixels_of(our_line, lines)); }
void BM_BoxOurs(benchmark::State& st) { setup(); run(st, our_box, boxes, pixels_of(our_box, boxes)); }
void BM_FilledEllipseOurs(benchmark::State& st) {
    setup();
    run(st, our_ellipse, ellipses, pixels_of(our_ellipse, ellipses));
}
BENCHMARK(BM_LineOurs);
BENCHMARK(BM_BoxOurs);
BENCHMARK(BM_FilledEllipseOurs);
#ifdef QORVANE_HAVE_SDL_GFX
void BM_LineGfx(benchmark::State& st) { setup(); run(st, gfx_line, lines, gfx_pixels_of(gfx_line, lines)); }
void BM_BoxGfx(benchmark::State& st) { setup(); run(st, gfx_box, boxes, gfx_pixels_of(gfx_box, boxes)); }
void BM_FilledEllipseGfx(benchmark::State& st) {
    setup();
    run(st, gfx_ellipse, ellipses, gfx_pixels_of(gfx_ellipse, ellipses));
}
BENCHMARK(BM_LineGfx);
BENCHMARK(BM_BoxGfx);
BENCHMARK(BM_FilledEllipseGfx);
#endif

// One function per case, so callgrind's inclusive cost of each is the cost
// of n passes.
#define IR_CASE(name, draw, shapes) \
    __attribute__((noinline)) void ir_##name(int n) { \
        for (int i = 0; i < n; i++) \
            for (const Shape& s : shapes) draw(s); \
    }
IR_CASE(line_ours, our_line, lines)
IR_CASE(box_ours, our_box, boxes)
IR_CASE(ellipse_ours, our_ellipse, ellipses)
#ifdef QORVANE_HAVE_SDL_GFX
IR_CASE(line_gfx, gfx_line, lines)
IR_CASE(box_gfx, gfx_box, boxes)
IR_CASE(ellipse_gfx, gfx_ellipse, ellipses)
#endif

int instruction_runs(int n) {
    setup();
    std::printf("%d passes each. Pixels per pass: lines %lld, boxes %lld, filled ellipses %lld",
                n, (long long)pixels_of(our_line, lines), (long long)pixels_of(our_box, boxes),
                (long long)pixels_of(our_ellipse, ellipses));
    ir_line_ours(n);
    ir_box_ours(n);
    ir_ellipse_ours(n);
#ifdef QORVANE_HAVE_SDL_GFX
    std::printf("; SDL_gfx: lines %lld, boxes %lld, filled ellipses %lld", (long long)gfx_pixels_of(gfx_line, lines),
                (long long)gfx_pixels_of(gfx_box, boxes), (long long)gfx_pixels_of(gfx_ellipse, ellipses));
    ir_line_gfx(n);
    ir_box_gfx(n);
    ir_ellipse_gfx(n);
#endif
    std::printf(".\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return bench_main(argc, argv, instruction_runs); }
