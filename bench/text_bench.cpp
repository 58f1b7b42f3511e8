// The text layer drawing 255 texts of 40 characters (the 6x8 system font)
// against two other ways to put the same texts on the screen:
// - the natural-size sprite blit of the very same pixels (each text made
//   into a map by write_in_map, blitted where the text layer draws it);
// - SDL_ttf: each text rendered once into a cached 8-bit surface with a
//   colour key (TTF_RenderText_Solid, DejaVu Sans Mono), then blitted.
//
//   text_bench                  Google Benchmark timings
//   text_bench --ir CASE N      runs CASE (text, changed, glyphs, sprite,
//                               ttf) N frames, for
//                               valgrind --tool=callgrind --toggle-collect=
//                               'frame_*'; divide Ir by the pixels printed
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "graphics/colour_tables.h"
#include "graphics/fonts.h"
#include "graphics/graphic_store.h"
#include "graphics/palette.h"
#include "library/builtins.h"
#include "render/layers.h"
#include "render/render.h"
#include "render/texts.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "video/video.h"

using namespace qor;

namespace {

constexpr int SW = 320, SH = 200, TEXTS = 255, CHARS = 40;
constexpr int32_t TEXT_WORDS = 100000;
const char* const MONO = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

struct Placed {
    int32_t x, y, map;
};
std::vector<Placed> placed;
std::vector<SDL_Surface*> ttf_texts;
SDL_Surface* sdl_screen = nullptr;
int64_t ttf_pixels = 0;

std::string text_number(int i) {
    std::string s;
    for (int k = 0; k < CHARS; k++) s += char(33 + (i * 7 + k * 13) % 94);
    return s;
}

void setup() {
    static bool done = false;
    if (done) return;
    done = true;
    headless_screen(1 << 21, SW, SH);
    if (TTF_Init() != 0) std::abort();
    init_regions();
    clear_graphics_tables();
    clear_font_table();
    system_font();
    load_system_palette();
    nueva_paleta();
    clear_text_table();
    sdl_screen = SDL_CreateRGBSurface(SDL_SWSURFACE, SW, SH, 8, 0, 0, 0, 0);
    TTF_Font* mono = TTF_OpenFont(MONO, 8);
    if (!sdl_screen || !mono) std::abort();
    for (int i = 0; i < TEXTS; i++) {
        // Every text wholly on the screen: 240 x 8 at x 0..80, y 0..192.
        int32_t w = TEXT_WORDS + i * 16;
        std::string s = text_number(i);
        std::memcpy(memb + int64_t(w) * 4, s.c_str(), s.size() + 1);
        Placed p{(i * 37) % 81, (i * 53) % 193, 0};
        TextSlot& t = texto[i + 1];
        t.font = fonts[0];
        t.value = w;
        t.x = p.x;
        t.y = p.y;
        pila[1] = 0, pila[2] = w, pila[3] = 0;
        sp = 1;
        bi_write_in_map();
        p.map = pila[1];
        placed.push_back(p);
        SDL_Surface* r = TTF_RenderText_Solid(mono, s.c_str(), SDL_Color{255, 255, 255, 0});
        if (!r) std::abort();
        ttf_pixels += int64_t(r->w) * r->h;
        ttf_texts.push_back(r);
    }
    TTF_CloseFont(mono);
}

constexpr int64_t GLYPH_PIXELS = int64_t(TEXTS) * CHARS * 48;

__attribute__((noinline)) void frame_text_layer() { pinta_textos(0); }

// Every text changed since the last frame: each is drawn into its picture
// again before the blit.
__attribute__((noinline)) void frame_text_layer_changed() {
    font_generation++;
    pinta_textos(0);
}

// Without kept pictures: glyph by glyph straight into the screen.
__attribute__((noinline)) void frame_text_layer_glyphs() {
    const int64_t kept = text_strip_limit;
    text_strip_limit = 0;
    pinta_textos(0);
    text_strip_limit = kept;
}

__attribute__((noinline)) void frame_sprite_blits() {
    for (const Placed& p : placed) put_sprite(0, p.map, p.x, p.y, 0, 100, 0, -1, copia, SW, SH);
}

__attribute__((noinline)) void frame_ttf_blits() {
    for (size_t i = 0; i < placed.size(); i++) {
        SDL_Rect r = {Sint16(placed[i].x), Sint16(placed[i].y), 0, 0};
        SDL_BlitSurface(ttf_texts[i], nullptr, sdl_screen, &r);
    }
}

void BM_TextLayer_255x40(benchmark::State& st) {
    setup();
    for (auto _ : st) frame_text_layer();
    st.SetItemsProcessed(st.iterations() * GLYPH_PIXELS);
}
BENCHMARK(BM_TextLayer_255x40);

void BM_TextLayer_255x40_AllChanged(benchmark::State& st) {
    setup();
    for (auto _ : st) frame_text_layer_changed();
    st.SetItemsProcessed(st.iterations() * GLYPH_PIXELS);
}
BENCHMARK(BM_TextLayer_255x40_AllChanged);

void BM_TextLayer_255x40_GlyphByGlyph(benchmark::State& st) {
    setup();
    for (auto _ : st) frame_text_layer_glyphs();
    st.SetItemsProcessed(st.iterations() * GLYPH_PIXELS);
}
BENCHMARK(BM_TextLayer_255x40_GlyphByGlyph);

void BM_SpriteBlit_SamePixels(benchmark::State& st) {
    setup();
    for (auto _ : st) frame_sprite_blits();
    st.SetItemsProcessed(st.iterations() * GLYPH_PIXELS);
}
BENCHMARK(BM_SpriteBlit_SamePixels);

void BM_SdlTtf_CachedBlits(benchmark::State& st) {
    setup();
    for (auto _ : st) frame_ttf_blits();
    st.SetItemsProcessed(st.iterations() * ttf_pixels);
    st.counters["surface_px"] = double(ttf_pixels);
}
BENCHMARK(BM_SdlTtf_CachedBlits);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--ir") == 0) {
        setup();
        const std::string which = argv[2];
        const int n = std::atoi(argv[3]);
        for (int i = 0; i < n; i++) {
            if (which == "text") frame_text_layer();
            else if (which == "changed") frame_text_layer_changed();
            else if (which == "glyphs") frame_text_layer_glyphs();
            else if (which == "sprite") frame_sprite_blits();
            else if (which == "ttf") frame_ttf_blits();
        }
        std::printf("%s: %d frames, %lld pixels a frame\n", which.c_str(), n,
                    (long long)(which == "ttf" ? ttf_pixels : GLYPH_PIXELS));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
