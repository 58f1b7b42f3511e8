// Scroll and mode-7 planes against what a user would otherwise do: a
// `memcpy` of the window (the floor for any scroller), SDL 1.2 drawing the
// same view out of one large surface with SDL_BlitSurface (one blit, or
// four at a wrap seam), and the sprite pass of a plane holding many
// processes. All on an 8-bit 320x200 screen.
//
//   planes_bench               Google Benchmark timings
//   planes_bench --ir N        runs each case N frames through its own
//                              function, for valgrind --tool=callgrind
//                              (inclusive Ir per call / window pixels)
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "graphics/colour_tables.h"
#include "graphics/graphic_store.h"
#include "library/builtins.h"
#include "library/maths.h"
#include "render/mode7.h"
#include "render/render.h"
#include "render/scroll_plane.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "runtime/scheduler.h"
#include "video/video.h"

using namespace qor;

namespace {

constexpr int SW = 320, SH = 200;
constexpr int32_t FRONT = 1000, BACK = 1001, FLOOR = 1002, DOT = 1003;
constexpr int32_t FIRST = 100001, LEN = 40, MAX_PROCESSES = 5000;
constexpr int BIG = 2048;  // SDL's view source

SDL_Surface* big = nullptr;
SDL_Surface* sdl_screen = nullptr;
std::vector<uint8_t> window_copy(size_t(SW) * SH);

uint8_t* add_map(int32_t code, int32_t w, int32_t h, uint8_t (*colour)(int, int)) {
    uint8_t* r = alloc_map_record(w, h, 1);
    if (!r) std::abort();
    std::memset(graph_points(r), 0, 4);
    uint8_t* px = graph_pixels(r);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) px[size_t(y) * w + x] = colour(x, y);
    g[0].code_table[code] = r;
    return r;
}

// A foreground of ground, platforms and holes: about a third transparent
// in runs of varied length; a background of bands.
uint8_t front_pixel(int x, int y) { return ((x / 7 + y / 5) * 13 + x % 3) % 9 < 3 ? 0 : uint8_t(1 + (x + 3 * y) % 120); }
uint8_t back_pixel(int x, int y) { return uint8_t(130 + (x / 4 + y / 8) % 100); }
uint8_t floor_pixel(int x, int y) { return uint8_t(1 + ((x / 16 + y / 16) & 1) * 100 + (x ^ y) % 50); }

void call(void (*handler)(), std::initializer_list<int32_t> args) {
    int i = 1;
    for (int32_t a : args) pila[i++] = a;
    sp = 1;
    handler();
}

int32_t* scroll_rec(int n) { return mem + G_scroll + SCROLL_RECORD_WORDS * n; }
int32_t* m7_rec(int n) { return mem + G_m7 + M7_RECORD_WORDS * n; }

// The other cases keep one record (the mode-7 camera), so that their
// sprite passes cost next to nothing.
void show_processes(int n) {
    for (int i = 1; i < MAX_PROCESSES; i++) mem[FIRST + i * LEN + L_status] = i < n ? ST_ALIVE : ST_FREE;
    id_end = FIRST + (n > 1 ? n - 1 : 0) * LEN;
}

void setup() {
    static bool done = false;
    if (done) return;
    done = true;
    headless_screen(1 << 21, SW, SH);
    init_regions();
    clear_graphics_tables();
    init_sin_cos();
    v_function = -1;
    add_map(FRONT, 1024, 1024, front_pixel);
    add_map(BACK, 512, 512, back_pixel);
    add_map(FLOOR, 1024, 1024, floor_pixel);
    add_map(DOT, 16, 16, [](int x, int y) { return uint8_t((x + y) % 3 ? 200 : 0); });

    // Process records for the sprite pass: all in plane 0, spread over it.
    iloc_len = LEN;
    id_start = FIRST;
    for (int i = 0; i < MAX_PROCESSES; i++) {
        int32_t p = FIRST + i * LEN;
        std::memset(mem + p, 0, FIXED_LOCAL_WORDS * sizeof(int32_t));
        mem[p] = p;
        mem[p + L_status] = ST_FREE;
        mem[p + L_coord_space] = 1;
        mem[p + L_graphic] = DOT;
        mem[p + L_scale] = 100;
        mem[p + L_depth] = (i * 7919) % 64;
        mem[p + L_pos_x] = (i * 37) % 1024;
        mem[p + L_pos_y] = (i * 91) % 1024;
    }
    show_processes(0);

    big = SDL_CreateRGBSurface(SDL_SWSURFACE, BIG, BIG, 8, 0, 0, 0, 0);
    sdl_screen = SDL_CreateRGBSurface(SDL_SWSURFACE, SW, SH, 8, 0, 0, 0, 0);
    if (!big || !sdl_screen) std::abort();
    SDL_LockSurface(big);
    for (int y = 0; y < BIG; y++)
        for (int x = 0; x < BIG; x++) static_cast<uint8_t*>(big->pixels)[size_t(y) * big->pitch + x] = front_pixel(x, y);
    SDL_UnlockSurface(big);
}

// Plane 0 over the whole screen, repeating; two layers when asked.
void start_plane(bool two) {
    if (iscroll[0].on) call(bi_stop_scroll, {0});
    scroll_rec(0)[1] = 0;
    call(bi_start_scroll, {0, 0, FRONT, two ? BACK : 0, 0, 15});
}

// One frame of a plane moving a few pixels: the game writes its position,
// composition draws it.
void plane_frame(int frame) {
    int32_t* r = scroll_rec(0);
    r[6] += 3;
    r[7] += (frame & 1) ? 2 : -1;
    r[8] += 1;
    r[9] += (frame & 3) == 0;
    snum = 0;
    if (iscroll[0].on == 1)
        scroll_simple();
    else
        scroll_parallax();
}

void BM_Plane_OneLayer(benchmark::State& state) {
    setup();
    start_plane(false);
    int frame = 0;
    for (auto _ : state) plane_frame(frame++);
    state.counters["ns/pixel"] =
        benchmark::Counter(double(state.iterations()) * SW * SH, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Plane_OneLayer);

void BM_Plane_TwoLayer(benchmark::State& state) {
    setup();
    start_plane(true);
    int frame = 0;
    for (auto _ : state) plane_frame(frame++);
    state.counters["ns/pixel"] =
        benchmark::Counter(double(state.iterations()) * SW * SH, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Plane_TwoLayer);

void BM_Memcpy_Window(benchmark::State& state) {
    setup();
    for (auto _ : state) {
        std::memcpy(copia, window_copy.data(), window_copy.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy_Window);

// SDL drawing the same view from one large surface: one blit inside it,
// or the four blits a repeating view needs at a seam.
void BM_Sdl_BlitSurface_View(benchmark::State& state) {
    setup();
    const bool seam = state.range(0) != 0;
    int frame = 0;
    for (auto _ : state) {
        int x = seam ? BIG - 100 : 300 + (frame * 3) % 1000, y = seam ? BIG - 50 : 200 + (frame * 2) % 1000;
        frame++;
        if (!seam) {
            SDL_Rect src = {Sint16(x), Sint16(y), SW, SH};
            SDL_BlitSurface(big, &src, sdl_screen, nullptr);
        } else {
            int w0 = BIG - x, h0 = BIG - y;
            SDL_Rect a = {Sint16(x), Sint16(y), Uint16(w0), Uint16(h0)}, da = {0, 0, 0, 0};
            SDL_Rect b = {0, Sint16(y), Uint16(SW - w0), Uint16(h0)}, db = {Sint16(w0), 0, 0, 0};
            SDL_Rect c = {Sint16(x), 0, Uint16(w0), Uint16(SH - h0)}, dc = {0, Sint16(h0), 0, 0};
            SDL_Rect d = {0, 0, Uint16(SW - w0), Uint16(SH - h0)}, dd = {Sint16(w0), Sint16(h0), 0, 0};
            SDL_BlitSurface(big, &a, sdl_screen, &da);
            SDL_BlitSurface(big, &b, sdl_screen, &db);
            SDL_BlitSurface(big, &c, sdl_screen, &dc);
            SDL_BlitSurface(big, &d, sdl_screen, &dd);
        }
    }
}
BENCHMARK(BM_Sdl_BlitSurface_View)->Arg(0)->Arg(1);

// Mode 7 over the whole screen, the camera turning and moving across a
// 1024x1024 floor; horizon 40, so 160 of the 200 rows are floor.
void start_mode7_plane() {
    static bool started = false;
    if (started) return;
    started = true;
    call(bi_start_mode7, {0, 0, FLOOR, 0, 0, 40});
    int32_t cam = FIRST;  // a camera process of its own
    mem[cam + L_status] = ST_ALIVE;
    mem[cam + L_coord_space] = 0;
    m7_rec(0)[1] = cam;
    m7_rec(0)[2] = 32;
    m7_rec(0)[3] = 64;
    m7_rec(0)[5] = 256;
}

void mode7_frame(int frame) {
    int32_t cam = FIRST;
    mem[cam + L_pos_x] = 512 + frame % 200;
    mem[cam + L_pos_y] = 512;
    mem[cam + L_rotation] = frame * 1500;
    pinta_m7(0);
}

void BM_Mode7_Floor(benchmark::State& state) {
    setup();
    start_mode7_plane();
    int frame = 0;
    for (auto _ : state) mode7_frame(frame++);
    state.counters["ns/pixel"] =
        benchmark::Counter(double(state.iterations()) * SW * SH, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mode7_Floor);

// The sprite pass of a plane holding n processes (16x16 dots, a third of
// them on screen at any time is not the point: the pass's own cost is).

void BM_PlaneSprites(benchmark::State& state) {
    setup();
    start_plane(false);
    show_processes(int(state.range(0)));
    snum = 0;
    for (auto _ : state) pinta_sprites_scroll();
    show_processes(0);
    state.counters["ns/process"] = benchmark::Counter(double(state.iterations()) * double(state.range(0)),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlaneSprites)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// ---- Callgrind entry points ----

__attribute__((noinline)) void ir_plane_one(int n) {
    start_plane(false);
    for (int i = 0; i < n; i++) plane_frame(i);
}
__attribute__((noinline)) void ir_plane_two(int n) {
    start_plane(true);
    for (int i = 0; i < n; i++) plane_frame(i);
}
__attribute__((noinline)) void ir_memcpy(int n) {
    for (int i = 0; i < n; i++) {
        std::memcpy(copia, window_copy.data(), window_copy.size());
        benchmark::ClobberMemory();
    }
}
__attribute__((noinline)) void ir_mode7(int n) {
    start_mode7_plane();
    for (int i = 0; i < n; i++) mode7_frame(i);
}

int instruction_runs(int n) {
    setup();
    ir_memcpy(n);
    ir_plane_one(n);
    ir_plane_two(n);
    ir_mode7(n);
    std::printf("ran %d frames of each; divide inclusive Ir by %d window pixels per frame\n", n, SW * SH);
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return bench_main(argc, argv, instruction_runs); }
