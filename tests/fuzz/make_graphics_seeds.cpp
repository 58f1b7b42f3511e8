// Writes the seed inputs of the FPG, MAP and PCX fuzz harnesses from the
// test fixtures' builders: well-formed files of each kind plus a few with
// the damage the readers must refuse. Run it from the repository root:
//   g++ -std=c++20 -I. tests/fuzz/make_graphics_seeds.cpp -o /tmp/make_graphics_seeds
//   /tmp/make_graphics_seeds tests/fuzz/corpus
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/graphics/graphic_fixtures.h"

using gfx::Bytes;
using gfx::Graph;

namespace {

std::string root;

// The harness directory is made on every call and mkdir's result is ignored, so an existing
// directory is fine; any failure to open, write fully or close the file reports the path and exits
// with status 1.
void put(const std::string& harness, const std::string& name, const Bytes& b) {
    std::string dir = root + "/" + harness;
    mkdir(dir.c_str(), 0755);
    std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(b.data(), 1, b.size(), f) != b.size() || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

// The code is passed to pattern_pixels as well, so graphs of different codes get different pixel
// patterns.
Graph graph(int32_t code, int32_t w, int32_t h, std::vector<gfx::Point> points = {}) {
    Graph gr;
    gr.code = code;
    gr.width = w;
    gr.height = h;
    gr.points = points;
    gr.pixels = gfx::pattern_pixels(w, h, uint32_t(code));
    return gr;
}

void fpg_seeds() {
    const Bytes pal = gfx::ramp_palette();
    put("fpg_fuzz", "one_graph.fpg", gfx::fpg_file(pal, {graph(1, 8, 8, {{4, 4}})}));
    // Code 3 appears twice, and graph 999 has a point at 65535, the top of a 16-bit range.
    put("fpg_fuzz", "three_graphs.fpg",
        gfx::fpg_file(pal, {graph(3, 5, 2), graph(999, 1, 1, {{0, 0}, {65535, 2}}), graph(3, 2, 7)}));
    Graph zero = graph(2, 3, 3);
    // The length is zeroed after the graph is built, so the record is damaged and must be refused.
    zero.length = 0;
    put("fpg_fuzz", "zero_length.fpg", gfx::fpg_file(pal, {graph(1, 2, 2), zero}));
    Graph points = graph(2, 3, 3);
    // A point count of 1000 is claimed, but the 3x3 graph holds no points.
    points.point_count = 1000;
    put("fpg_fuzz", "too_many_points.fpg", gfx::fpg_file(pal, {points}));
    put("fpg_fuzz", "code_1000_ends.fpg", gfx::fpg_file(pal, {graph(1000, 2, 2), graph(1, 2, 2)}));
}

void map_seeds() {
    const Bytes pal = gfx::ramp_palette(1);
    put("map_fuzz", "small.map", gfx::map_file(9, 7, pal, {{4, 3}, {0, 0}}, gfx::pattern_pixels(9, 7)));
    put("map_fuzz", "no_points.map", gfx::map_file(30, 20, pal, {}, gfx::pattern_pixels(30, 20, 5)));
    Bytes cut = gfx::map_file(16, 16, pal, {}, gfx::pattern_pixels(16, 16));
    // The file is ten bytes shorter than map_file wrote it, so it ends before its data does.
    cut.resize(cut.size() - 10);
    put("map_fuzz", "cut.map", cut);
}

void pcx_seeds() {
    const Bytes pal8 = gfx::palette8_of(gfx::ramp_palette(2));
    put("pcx_fuzz", "runs.pcx", gfx::pcx_file(4, 2, 4, {0xC4, 1, 0xC3, 200, 7}, pal8));
    put("pcx_fuzz", "padded_odd_width.pcx",
        gfx::pcx_file(5, 3, 6, {1, 2, 3, 0xC3, 4, 0xC6, 9, 0xC1, 0xC0, 5, 6, 7, 0xC2, 8}, pal8));
    put("pcx_fuzz", "long_runs.pcx", gfx::pcx_file(100, 2, 100, {0xFF, 5, 0xE5, 5, 0xFF, 6, 0xE5, 7}, pal8));
    // Only a header, with no encoded data after it.
    put("pcx_fuzz", "ends_early.pcx", gfx::pcx_header(0, 0, 9, 9, 10));
    Bytes absurd = gfx::pcx_file(4, 2, 4, {0xC4, 1, 0xC4, 2}, pal8);
    // Bytes 8 and 10 are the PCX header's Xmax and Ymax; the file still holds data for a 4x2
    // picture only.
    gfx::put16(absurd, 8, 30000);
    gfx::put16(absurd, 10, 30000);
    put("pcx_fuzz", "absurd_size.pcx", absurd);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_ROOT\n", argv[0]);
        return 2;
    }
    // The root must be set before the seed writers run, because put builds every path from it.
    root = argv[1];
    fpg_seeds();
    map_seeds();
    pcx_seeds();
    return 0;
}
