// MAP files read and written, PCX through the same built-ins, the savers'
// errors, and load_screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "graphics/graphic_formats.h"
#include "tests/graphics/store_support.h"
#include "render/render.h"
#include "video/video.h"

using namespace storetest;
using gfx::Point;

namespace {

class MapFiles : public StoreTest {
   protected:
    int32_t save_map(int32_t file, int32_t graph, const std::string& to) {
        // Calls the built-in with the arguments in order: file, graph, and the word of the name
        // string.
        return call(B_SAVE_MAP, bi_save_map, {file, graph, name(to)});
    }
    int32_t save_pcx(int32_t file, int32_t graph, const std::string& to) {
        return call(B_SAVE_PCX, bi_save_pcx, {file, graph, name(to)});
    }
};

TEST_F(MapFiles, MapLoadsInPlaceWithItsPoints) {
    Bytes px = gfx::pattern_pixels(6, 4);
    // Point 0, (2, 3), is the reference point. 65535 checks the unsigned reading of the 16-bit
    // coordinates.
    write_file("m.map", gfx::map_file(6, 4, gfx::ramp_palette(), {{2, 3}, {65535, 1}, {5, 0}}, px));
    // Each load takes the next map code, starting at 1000, even for the same file.
    EXPECT_EQ(load_map("m.map"), 1000);
    EXPECT_EQ(load_map("m.map"), 1001);
    uint8_t* r = graph_lookup(0, 1000);
    EXPECT_EQ(graph_width(r), 6);
    EXPECT_EQ(graph_height(r), 4);
    EXPECT_EQ(graph_point_count(r), 3);
    EXPECT_EQ(graph_point_x(r, 0), 2);
    EXPECT_EQ(graph_point_y(r, 0), 3);
    EXPECT_EQ(graph_point_x(r, 1), 65535);
    EXPECT_EQ(graph_point_x(r, 2), 5);
    EXPECT_EQ(pixels_of(r), px);
    int32_t x, y;
    graph_reference_point(r, x, y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 3);
}

TEST_F(MapFiles, FirstMapBringsItsPalette) {
    Bytes first = gfx::ramp_palette(11);
    write_file("m.map", gfx::map_file(1, 1, first, {}, {1}));
    write_file("n.map", gfx::map_file(1, 1, gfx::ramp_palette(2), {}, {1}));
    load_map("m.map");
    EXPECT_EQ(Bytes(paleta, paleta + 768), first);
    load_map("n.map");
    // As with FPG files, only the first palette loaded is adopted.
    EXPECT_EQ(Bytes(paleta, paleta + 768), first);
}

TEST_F(MapFiles, SavedMapLayout) {
    Bytes pal = gfx::ramp_palette(4);
    std::memcpy(paleta, pal.data(), 768);
    // A map from a file with points: they are not saved.
    Bytes px = gfx::pattern_pixels(3, 2);
    write_file("src.map", gfx::map_file(3, 2, gfx::ramp_palette(8), {{1, 1}}, px));
    // Marks a palette as loaded, so src.map's ramp_palette(8) is not adopted. The saved file must
    // then carry `pal`.
    paleta_cargada = 1;
    int32_t code = load_map("src.map");
    ASSERT_EQ(save_map(0, code, "out.map"), 1);
    Bytes f = read_file("out.map");
    Bytes want = gfx::map_file(3, 2, pal, {}, px);
    gfx::put32(want, 12, 1);  // the code written
    for (int k = 0; k < 16; k++) {
        // The sixteen 36-byte colour ranges start at byte 816 and end exactly at 1392, where the
        // point count begins. Each range starts with 16 and has bytes 4 to 35 set to 16 * k.
        want[816 + 36 * k] = 16;
        for (int j = 4; j < 36; j++) want[816 + 36 * k + j] = uint8_t(16 * k);
    }
    EXPECT_EQ(f, want);
}

TEST_F(MapFiles, RoundTrips) {
    // Maps saved in either format load back with the same sizes and pixels.
    const int sizes[][2] = {{1, 1}, {5, 3}, {64, 2}, {130, 7}};
    for (auto [w, h] : sizes)
        for (bool pcx : {false, true}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (pcx ? " pcx" : " map"));
            int32_t code = new_map(w, h, 0, 0, 0);
            // Gives each size its own seed, so the pixel patterns differ between sizes.
            Bytes px = gfx::pattern_pixels(w, h, uint32_t(w * 3 + h));
            std::memcpy(graph_pixels(graph_find(0, code)), px.data(), px.size());
            const std::string file = pcx ? "rt.pcx" : "rt.map";
            ASSERT_EQ(pcx ? save_pcx(0, code, file) : save_map(0, code, file), 1);
            int32_t back = load_map(file);
            ASSERT_GE(back, 1000);
            uint8_t* r = graph_find(0, back);
            EXPECT_EQ(graph_width(r), w);
            EXPECT_EQ(graph_height(r), h);
            // Neither format writes control points, so maps read back have none.
            EXPECT_EQ(graph_point_count(r), 0);
            EXPECT_EQ(pixels_of(r), px);
            // Frees both maps so they do not build up across the iterations.
            unload_map(code);
            unload_map(back);
        }
}

TEST_F(MapFiles, FpgGraphsSaveToo) {
    gfx::Graph gr;
    gr.code = 3;
    gr.width = 2;
    gr.height = 2;
    gr.points = {{1, 1}, {0, 0}};
    gr.pixels = {9, 8, 7, 6};
    write_file("a.fpg", gfx::fpg_file(gfx::ramp_palette(), {gr}));
    ASSERT_EQ(load_fpg("a.fpg"), 0);
    ASSERT_EQ(save_map(0, 3, "g.map"), 1);
    int32_t code = load_map("g.map");
    // The saved pixels must skip the graph's 8 bytes of control points.
    EXPECT_EQ(pixels_of(graph_find(0, code)), gr.pixels) << "pixels start after the control points";
}

TEST_F(MapFiles, DamagedMapsAreRefused) {
    const Bytes pal = gfx::ramp_palette();
    Bytes cut_pixels = gfx::map_file(4, 4, pal, {}, Bytes(16, 1));
    cut_pixels.pop_back();
    Bytes cut_header = gfx::map_file(1, 1, pal, {}, {1});
    // Gives 1393 bytes, one short of the 1394-byte header that ends with the 16-bit point count.
    cut_header.resize(1393);
    Bytes many_points = gfx::map_file(2, 2, pal, {{0, 0}}, Bytes(4, 1));
    gfx::put16(many_points, 1392, 2);  // two points claimed, one there
    // Claims 65535 by 65535 pixels while carrying only 100 bytes of them.
    Bytes wide = gfx::map_file(65535, 65535, pal, {}, Bytes(100, 1));
    struct Case {
        std::string what;
        Bytes file;
    } cases[] = {
        {"pixels cut short", cut_pixels},
        {"header cut short", cut_header},
        {"more points than the file holds", many_points},
        {"sizes far beyond the data", wide},
        {"just the magic", Bytes(cut_header.begin(), cut_header.begin() + 7)},
    };
    for (const Case& c : cases) {
        // map_record_in_place takes a non-const buffer, but the refused files must come back as
        // null without being used.
        EXPECT_EQ(map_record_in_place(const_cast<uint8_t*>(c.file.data()), c.file.size()), nullptr) << c.what;
        write_file("bad.map", c.file);
        EXPECT_EQ(call_silenced(B_LOAD_MAP, bi_load_map, {name("bad.map")}), 0) << c.what;
        EXPECT_EQ(g[0].code_table[1000], nullptr) << c.what;
        // A refused file must not take up a map code, so the next code is still 1000.
        EXPECT_EQ(next_map_code, 1000) << c.what;
    }
    // The exact size needed is enough.
    Bytes exact = gfx::map_file(4, 4, pal, {{1, 2}}, Bytes(16, 1));
    write_file("ok.map", exact);
    EXPECT_EQ(load_map("ok.map"), 1000);
}

TEST_F(MapFiles, LoadErrors) {
    write_file("text.map", Bytes{'h', 'e', 'l', 'l', 'o'});
    write_file("empty.map", Bytes{});
    Bytes cut = gfx::map_file(4, 4, gfx::ramp_palette(), {}, Bytes(3, 1));
    write_file("cut.map", cut);
    EXPECT_RUNTIME_ERROR(143, load_map("missing.map"));
    EXPECT_RUNTIME_ERROR(144, load_map("text.map"));
    EXPECT_RUNTIME_ERROR(144, load_map("empty.map"));
    // cut.map claims 16 pixels but holds 3.
    EXPECT_RUNTIME_ERROR(144, load_map("cut.map"));
    EXPECT_EQ(call_silenced(B_LOAD_MAP, bi_load_map, {name("missing.map")}), 0);
    EXPECT_EQ(call_silenced(B_LOAD_MAP, bi_load_map, {name("empty.map")}), 0);
}

TEST_F(MapFiles, SaveErrors) {
    const int32_t code = new_map(2, 2, 0, 0, 1);
    // A folder where the file should go: no form of the name can be created.
    ASSERT_EQ(mkdir("x.map", 0755), 0);
    ASSERT_EQ(mkdir("x.pcx", 0755), 0);
    EXPECT_RUNTIME_ERROR(123, save_map(0, code, "x.map"));
    EXPECT_RUNTIME_ERROR(123, save_pcx(0, code, "x.pcx"));
    // Saving a map code that was never made gives 121. Slot 64 gives 109, code 2000 in file 0
    // gives 110, and the empty slot 7 gives 111.
    EXPECT_RUNTIME_ERROR(121, save_map(0, code + 1, "y.map"));
    EXPECT_RUNTIME_ERROR(109, save_pcx(64, 1, "y.pcx"));
    EXPECT_RUNTIME_ERROR(110, save_map(0, 2000, "y.map"));
    EXPECT_RUNTIME_ERROR(111, save_pcx(7, 1, "y.pcx"));
    EXPECT_EQ(call_silenced(B_SAVE_MAP, bi_save_map, {0, code, name("x.map")}), 0);
    EXPECT_EQ(call_silenced(B_SAVE_PCX, bi_save_pcx, {0, code + 1, name("y.pcx")}), 0);
    // The lookup fails before any file is opened, so y.pcx is never written.
    EXPECT_TRUE(read_file("y.pcx").empty()) << "a failed lookup writes nothing";
}

TEST_F(MapFiles, GraphsTooLargeForTheFormatAreNotWritten) {
    // An FPG graph 40000 pixels wide fits a MAP but not a PCX.
    gfx::Graph gr;
    gr.code = 1;
    gr.width = 40000;
    gr.height = 1;
    gr.pixels = Bytes(40000, 5);
    write_file("wide.fpg", gfx::fpg_file(gfx::ramp_palette(), {gr}));
    ASSERT_EQ(load_fpg("wide.fpg"), 0);
    EXPECT_EQ(save_map(0, 1, "wide.map"), 1);
    EXPECT_EQ(pixels_of(graph_find(0, load_map("wide.map"))), gr.pixels);
    // The same graph that saved as a MAP is refused as a PCX with 123.
    EXPECT_RUNTIME_ERROR(123, save_pcx(0, 1, "wide.pcx"));
}

TEST(PcxImage, FailedWritesAreReported) {
    const uint8_t px[4] = {1, 2, 3, 4};
    uint8_t pal[768] = {};
    // /dev/full refuses writes, so a failed write must show up as false, just like a failed open.
    EXPECT_FALSE(save_pcx_image("/dev/full", px, 2, 2, pal));
    EXPECT_FALSE(save_pcx_image("/nonexistent-folder/x.pcx", px, 2, 2, pal));
    char tmpl[] = "/tmp/qpcxXXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::string path = dir + "/ok.pcx";
    EXPECT_TRUE(save_pcx_image(path.c_str(), px, 2, 2, pal));
    Bytes f = read_file(path);
    // The file holds a 128-byte header, one byte for each of the four small pixel values, then the
    // marker 12 and 768 palette bytes.
    EXPECT_EQ(f.size(), 128u + 4 + 769);
    std::remove(path.c_str());
    rmdir(dir.c_str());
}

}  // namespace

namespace {

class LoadScreen : public StoreTest {};

TEST_F(LoadScreen, DrawsTheBackgroundAndFreesTheMap) {
    // Sets up a 16x8 screen, so the background map exactly covers it.
    vga_an = 16;
    vga_al = 8;
    ASSERT_TRUE(alloc_screen_buffers());
    init_regions();
    // Prefills the screen with 0x55, so any pixel the load fails to draw still shows 0x55.
    std::memset(copia2, 0x55, 16 * 8);
    // A whole-screen picture with its point 0 away from the corner: the
    // top-left pixel still lands on the screen's.
    Bytes px = gfx::pattern_pixels(16, 8, 3);
    for (uint8_t& v : px) v = v ? v : 1;  // no transparent pixels
    write_file("bg.map", gfx::map_file(16, 8, gfx::ramp_palette(), {{5, 3}}, px));
    // The call must consume only its argument, leaving the word below it and a stack pointer of 1.
    pila[0] = 4321;  // the word below the argument, which must survive
    EXPECT_EQ(call(B_LOAD_SCREEN, bi_load_screen, {name("bg.map")}), 0);
    EXPECT_EQ(pila[0], 4321);
    EXPECT_EQ(sp, 1);
    EXPECT_EQ(Bytes(copia2, copia2 + 16 * 8), px);
    // After drawing, no map code from FIRST_MAP_CODE up to FILE0_CODES stays set in file 0.
    for (int32_t c = FIRST_MAP_CODE; c < FILE0_CODES; c++) EXPECT_EQ(g[0].code_table[c], nullptr) << c;
}

TEST_F(LoadScreen, Errors) {
    write_file("text.map", Bytes(10, 'x'));
    EXPECT_RUNTIME_ERROR(143, call(B_LOAD_SCREEN, bi_load_screen, {name("missing.map")}));
    EXPECT_RUNTIME_ERROR(144, call(B_LOAD_SCREEN, bi_load_screen, {name("text.map")}));
    // Silenced, a missing file makes load_screen return 0.
    EXPECT_EQ(call_silenced(B_LOAD_SCREEN, bi_load_screen, {name("missing.map")}), 0);
}

}  // namespace
