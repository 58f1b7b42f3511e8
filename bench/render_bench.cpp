// The sprite blitter and frame composition against the blits a user would
// otherwise reach for: SDL 1.2's colour-key blit with run-length
// acceleration, and SDL_gfx's zoomSurface / rotozoomSurface followed by a
// blit of their result. Same sprite, same 8-bit 320x200 target.
//
//   render_bench                 Google Benchmark timings
//   render_bench --ir N          runs each case N times through its own
//                                function, for valgrind --tool=callgrind
//                                (compare the functions' inclusive costs)
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef QORVANE_HAVE_SDL_GFX
#include <SDL_rotozoom.h>
#endif

#include "bench/bench_support.h"
#include "graphics/colour_tables.h"
#include "graphics/graphic_store.h"
#include "render/render.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "runtime/scheduler.h"
#include "video/video.h"

using namespace qor;

namespace {

constexpr int SW = 320, SH = 200, SIDE = 32;
constexpr int32_t SPRITE = 1000;   // map code of the round sprite in file 0
constexpr int32_t SPECKLED = 1001;  // and of the speckled one

SDL_Surface* sdl_screen = nullptr;
SDL_Surface* sdl_sprite = nullptr;
SDL_Surface* sdl_speckled = nullptr;

// A round sprite with a ragged edge and a few holes: about three quarters
// of its pixels are opaque, in one or two runs per row.
uint8_t sprite_pixel(int x, int y) {
    int dx = 2 * x - 31, dy = 2 * y - 31;
    int r2 = dx * dx + dy * dy;
    if (r2 > 900 + (x * 7 % 5) * 40) return 0;
    if ((x - 10) * (x - 10) + (y - 12) * (y - 12) < 6) return 0;  // an eye
    return uint8_t(16 + (x * 3 + y * 5) % 200);
}

// A sprite of short runs (dithering, lattices, text): the hard case for a
// run-length encoded blit. About 60% opaque, runs of one to four pixels.
uint8_t speckled_pixel(int x, int y) {
    if ((x * x + 3 * y + x * y) % 5 < 2) return 0;
    return uint8_t(16 + (x * 5 + y * 3) % 200);
}

// Places where a whole sprite fits: the natural-size comparison is of the
// unclipped blit on both sides.
struct Spot {
    int x, y;
};
std::vector<Spot> spots;

void setup() {
    static bool done = false;
    if (done) return;
    done = true;
    headless_screen(1 << 21, SW, SH);
    init_regions();
    clear_graphics_tables();

    SDL_Color colours[256];
    for (int i = 0; i < 256; i++) colours[i] = {Uint8(i), Uint8(255 - i), Uint8(i * 3), 0};
    sdl_screen = SDL_CreateRGBSurface(SDL_SWSURFACE, SW, SH, 8, 0, 0, 0, 0);
    if (!sdl_screen) std::abort();
    SDL_SetColors(sdl_screen, colours, 0, 256);
    // Each sprite as a graph with its reference point in the middle, and as
    // an 8-bit SDL surface with colour key 0 and run-length acceleration.
    auto make = [&](int32_t code, uint8_t (*pixel)(int, int)) {
        uint8_t* r = alloc_map_record(SIDE, SIDE, 1);
        const uint16_t centre[2] = {16, 16};
        std::memcpy(graph_points(r), centre, 4);
        for (int y = 0; y < SIDE; y++)
            for (int x = 0; x < SIDE; x++) graph_pixels(r)[y * SIDE + x] = pixel(x, y);
        g[0].code_table[code] = r;
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, SIDE, SIDE, 8, 0, 0, 0, 0);
        if (!s) std::abort();
        SDL_SetColors(s, colours, 0, 256);
        SDL_LockSurface(s);
        for (int y = 0; y < SIDE; y++)
            for (int x = 0; x < SIDE; x++) static_cast<uint8_t*>(s->pixels)[y * s->pitch + x] = pixel(x, y);
        SDL_UnlockSurface(s);
        SDL_SetColorKey(s, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
        return s;
    };
    sdl_sprite = make(SPRITE, sprite_pixel);
    sdl_speckled = make(SPECKLED, speckled_pixel);

    for (int i = 0; i < 97; i++) spots.push_back({16 + (i * 37) % (SW - SIDE), 16 + (i * 53) % (SH - SIDE)});
}

size_t opaque_pixels(uint8_t (*pixel)(int, int) = sprite_pixel) {
    size_t n = 0;
    for (int y = 0; y < SIDE; y++)
        for (int x = 0; x < SIDE; x++) n += pixel(x, y) != 0;
    return n;
}

// ---- One blit of each kind, ours and theirs ----

inline void ours(const Spot& s, int32_t angle, int32_t size, int32_t code = SPRITE) {
    put_sprite(0, code, s.x, s.y, angle, size, 0, -1, copia, SW, SH);
}

inline void sdl_natural(const Spot& s, SDL_Surface* sprite = sdl_sprite) {
    SDL_Rect r = {Sint16(s.x - 16), Sint16(s.y - 16), 0, 0};
    SDL_BlitSurface(sprite, nullptr, sdl_screen, &r);
}

#ifdef QORVANE_HAVE_SDL_GFX
// What a user of SDL_gfx does for a turned or zoomed sprite: make the
// transformed surface, blit it centred, free it.
inline void gfx_transformed(const Spot& s, double degrees, double zoom) {
    SDL_Surface* t = degrees == 0 ? zoomSurface(sdl_sprite, zoom, zoom, SMOOTHING_OFF)
                                  : rotozoomSurface(sdl_sprite, degrees, zoom, SMOOTHING_OFF);
    SDL_Rect r = {Sint16(s.x - t->w / 2), Sint16(s.y - t->h / 2), 0, 0};
    SDL_BlitSurface(t, nullptr, sdl_screen, &r);
    SDL_FreeSurface(t);
}
#endif

// Destination pixels of a transformed sprite: the box SDL_gfx makes for it.
double destination_pixels(double degrees, double zoom) {
#ifdef QORVANE_HAVE_SDL_GFX
    int w, h;
    if (degrees == 0)
        zoomSurfaceSize(SIDE, SIDE, zoom, zoom, &w, &h);
    else
        rotozoomSurfaceSize(SIDE, SIDE, degrees, zoom, &w, &h);
    return double(w) * h;
#else
    double c = std::fabs(std::cos(degrees * M_PI / 180)), s = std::fabs(std::sin(degrees * M_PI / 180));
    return std::pow(SIDE * zoom * (c + s), 2);
#endif
}

// Angles of the rotated cases, in degrees; none a multiple of 90.
constexpr double ANGLES[] = {17, 33, 45, 61, 110, 163, 212, 300};

// ---- Natural size ----

// Argument 0: the round sprite; 1: the speckled one.
void BM_Natural_Ours(benchmark::State& st) {
    setup();
    const int32_t code = st.range(0) ? SPECKLED : SPRITE;
    size_t i = 0;
    for (auto _ : st) ours(spots[i++ % spots.size()], 0, 100, code);
    st.SetItemsProcessed(int64_t(st.iterations()) * SIDE * SIDE);
    st.counters["opaque"] = double(opaque_pixels(st.range(0) ? speckled_pixel : sprite_pixel));
}
BENCHMARK(BM_Natural_Ours)->Arg(0)->Arg(1);

void BM_Natural_SdlRleColourKey(benchmark::State& st) {
    setup();
    SDL_Surface* sprite = st.range(0) ? sdl_speckled : sdl_sprite;
    size_t i = 0;
    for (auto _ : st) sdl_natural(spots[i++ % spots.size()], sprite);
    st.SetItemsProcessed(int64_t(st.iterations()) * SIDE * SIDE);
}
BENCHMARK(BM_Natural_SdlRleColourKey)->Arg(0)->Arg(1);

// ---- Scaled (zoom 1.5 and 0.75) ----

void BM_Scaled_Ours(benchmark::State& st) {
    setup();
    const int32_t size = int32_t(st.range(0));
    size_t i = 0;
    for (auto _ : st) ours(spots[i++ % spots.size()], 0, size);
    st.SetItemsProcessed(int64_t(st.iterations() * destination_pixels(0, size / 100.0)));
}
BENCHMARK(BM_Scaled_Ours)->Arg(150)->Arg(75);

#ifdef QORVANE_HAVE_SDL_GFX
void BM_Scaled_SdlGfxZoom(benchmark::State& st) {
    setup();
    const double zoom = st.range(0) / 100.0;
    size_t i = 0;
    for (auto _ : st) gfx_transformed(spots[i++ % spots.size()], 0, zoom);
    st.SetItemsProcessed(int64_t(st.iterations() * destination_pixels(0, zoom)));
}
BENCHMARK(BM_Scaled_SdlGfxZoom)->Arg(150)->Arg(75);
#endif

// ---- Rotated (zoom 1 and 1.5) ----

double mean_destination_pixels(double zoom) {
    double sum = 0;
    for (double a : ANGLES) sum += destination_pixels(a, zoom);
    return sum / std::size(ANGLES);
}

void BM_Rotated_Ours(benchmark::State& st) {
    setup();
    const int32_t size = int32_t(st.range(0));
    size_t i = 0;
    for (auto _ : st) {
        ours(spots[i % spots.size()], int32_t(ANGLES[i % std::size(ANGLES)] * 1000), size);
        i++;
    }
    st.SetItemsProcessed(int64_t(st.iterations() * mean_destination_pixels(size / 100.0)));
}
BENCHMARK(BM_Rotated_Ours)->Arg(100)->Arg(150);

#ifdef QORVANE_HAVE_SDL_GFX
void BM_Rotated_SdlGfxRotozoom(benchmark::State& st) {
    setup();
    const double zoom = st.range(0) / 100.0;
    size_t i = 0;
    for (auto _ : st) {
        gfx_transformed(spots[i % spots.size()], ANGLES[i % std::size(ANGLES)], zoom);
        i++;
    }
    st.SetItemsProcessed(int64_t(st.iterations() * mean_destination_pixels(zoom)));
}
BENCHMARK(BM_Rotated_SdlGfxRotozoom)->Arg(100)->Arg(150);
#endif

// ---- Composing a frame ----

// n screen processes of the sprite scattered over (and a little past) the
// screen at ten depths; every third is turned or scaled.
void make_processes(int n) {
    constexpr int32_t RECORD = 40;
    iloc_len = RECORD;
    id_start = 100001;
    id_end = id_start + (n - 1) * RECORD;
    for (int i = 0; i < n; i++) {
        int32_t* p = mem + id_start + i * RECORD;
        std::memset(p, 0, RECORD * sizeof(int32_t));
        p[L_self_id] = id_start + i * RECORD;
        p[L_status] = ST_ALIVE;
        p[L_graphic] = SPRITE;
        p[L_pos_x] = -10 + (i * 7919) % (SW + 20);
        p[L_pos_y] = -10 + (i * 104729) % (SH + 20);
        p[L_depth] = (i * 31) % 10;
        p[L_scale] = 100;
        p[L_box_x1] = -1;
        if (i % 3 == 1) p[L_rotation] = (i * 12345) % 360000;
        if (i % 6 == 2) p[L_scale] = 60 + (i * 17) % 100;
    }
}

void no_presentation() {}

void BM_Compose(benchmark::State& st) {
    setup();
    make_processes(int(st.range(0)));
    mem[G_restore_mode] = 1;
    old_restore_type = 1;
    mem[G_mouse + 2] = -512;  // no pointer graph
    // Presentation is the video layer's; time the composition alone.
    buffer_to_video = no_presentation;
    for (auto _ : st) frame_end();
    buffer_to_video = nullptr;
    st.SetItemsProcessed(int64_t(st.iterations()) * st.range(0));
}
BENCHMARK(BM_Compose)->Arg(100)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// ---- Instruction counts ----

__attribute__((noinline)) void ir_natural_ours(int n) {
    for (int i = 0; i < n; i++) ours(spots[i % spots.size()], 0, 100);
}
__attribute__((noinline)) void ir_natural_sdl(int n) {
    for (int i = 0; i < n; i++) sdl_natural(spots[i % spots.size()]);
}
__attribute__((noinline)) void ir_speckled_ours(int n) {
    for (int i = 0; i < n; i++) ours(spots[i % spots.size()], 0, 100, SPECKLED);
}
__attribute__((noinline)) void ir_speckled_sdl(int n) {
    for (int i = 0; i < n; i++) sdl_natural(spots[i % spots.size()], sdl_speckled);
}
__attribute__((noinline)) void ir_rotated_ours(int n) {
    for (int i = 0; i < n; i++) ours(spots[i % spots.size()], int32_t(ANGLES[i % std::size(ANGLES)] * 1000), 100);
}
__attribute__((noinline)) void ir_scaled_ours(int n) {
    for (int i = 0; i < n; i++) ours(spots[i % spots.size()], 0, 150);
}
#ifdef QORVANE_HAVE_SDL_GFX
__attribute__((noinline)) void ir_rotated_gfx(int n) {
    for (int i = 0; i < n; i++) gfx_transformed(spots[i % spots.size()], ANGLES[i % std::size(ANGLES)], 1.0);
}
__attribute__((noinline)) void ir_scaled_gfx(int n) {
    for (int i = 0; i < n; i++) gfx_transformed(spots[i % spots.size()], 0, 1.5);
}
#endif

int instruction_runs(int n) {
    setup();
    // The run-length encoding is made on the first blit.
    sdl_natural(spots[0]);
    sdl_natural(spots[0], sdl_speckled);
    ir_natural_ours(n);
    ir_natural_sdl(n);
    ir_speckled_ours(n);
    ir_speckled_sdl(n);
    ir_rotated_ours(n);
    ir_scaled_ours(n);
#ifdef QORVANE_HAVE_SDL_GFX
    ir_rotated_gfx(n);
    ir_scaled_gfx(n);
#endif
    std::printf("%d runs each. Per run: natural %d sprite pixels (%zu opaque round, %zu opaque speckled); rotated "
                "%.1f destination pixels on average; scaled x1.5 %.0f destination pixels.\n",
                n, SIDE * SIDE, opaque_pixels(), opaque_pixels(speckled_pixel), mean_destination_pixels(1.0),
                destination_pixels(0, 1.5));
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return bench_main(argc, argv, instruction_runs); }
