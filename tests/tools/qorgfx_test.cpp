// qorgfx: conversions, FPG building, its errors, and an FPG the runtime
// loads. Every file the tool writes is read back here by parsers of the
// test's own, never by the code that wrote it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/run_util.h"
#include "tests/tools/qorgfx_test_support.h"
#include "tools/gfx/fpg_writer.h"
#include "tools/gfx/graph_list.h"

namespace {

using namespace qorgfx_test;

// The conversion chain MAP to PCX to MAP must give back the same size, pixels and 6-bit palette.
TEST_F(Qorgfx, MapToPcxToMapKeepsEveryPixelAndTheColours) {
    Picture src = pattern(67, 5, 1);
    put("a.map", make_map(src));
    auto r = gfx({"convert", "a.map", "a.pcx"});
    ASSERT_EQ(r.status, 0) << r.err;
    Bytes raw;
    // raw receives the PCX palette bytes exactly as stored, without the shift parse_pcx applies to
    // p.pal.
    Picture pcx = parse_pcx(get("a.pcx"), &raw);
    expect_same(pcx, src);
    Palette pal8 = to8(src.pal);
    // parse_pcx has already checked that the raw palette is 768 bytes, so comparing from
    // pal8.begin() covers it whole.
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), pal8.begin())) << "PCX palette components are 4 times the 6-bit ones";

    r = gfx({"convert", "a.pcx", "b.map"});
    ASSERT_EQ(r.status, 0) << r.err;
    expect_same(parse_map(get("b.map")), src);
}

TEST_F(Qorgfx, EightBitBmpBecomesAMapAndAMapABmp) {
    // Width 5 means the BMP's 8-bit rows carry 3 padding bytes that must not show up as pixels.
    Picture src = pattern(5, 3, 2);  // rows padded to 8 bytes in the BMP
    Palette pal8;
    // i * 37 % 256 gives 8-bit components with low bits set, so the shift down to 6 bits shows,
    // e.g. 37 becomes 9.
    for (int i = 0; i < 768; i++) pal8[size_t(i)] = uint8_t(i * 37 % 256);
    put("in.bmp", make_bmp(src, pal8));
    auto r = gfx({"convert", "in.bmp", "in.map"});
    ASSERT_EQ(r.status, 0) << r.err;
    Picture m = parse_map(get("in.map"));
    EXPECT_EQ(m.w, 5);
    EXPECT_EQ(m.h, 3);
    EXPECT_EQ(m.px, src.px);
    for (int i = 0; i < 768; i++) ASSERT_EQ(m.pal[size_t(i)], pal8[size_t(i)] >> 2) << i;

    // Writing from the MAP is expected to accept the extension in upper case.
    r = gfx({"convert", "in.map", "OUT.BMP"});
    ASSERT_EQ(r.status, 0) << r.err;
    Palette back8;
    Picture b = parse_bmp(get("OUT.BMP"), &back8);
    EXPECT_EQ(b.px, src.px);
    EXPECT_EQ(b.pal, m.pal);
    // The low two bits are lost on the way in, so writing back gives each 6-bit value times 4: 9
    // comes back as 36.
    for (int i = 0; i < 768; i++) ASSERT_EQ(back8[size_t(i)], m.pal[size_t(i)] * 4) << i;
}

TEST_F(Qorgfx, FpgFromAListAndArguments) {
    Picture a = pattern(9, 4, 3), b = pattern(3, 7, 4), c = pattern(70, 2, 5);
    // With one palette shared by all graphs no colour matching happens, so pixels must come
    // through unchanged.
    b.pal = c.pal = a.pal;  // one palette: nothing to match
    mkdir(path("pics").c_str(), 0755);
    put("pics/a.map", make_map(a));
    put("pics/b.bmp", make_bmp(b, to8(a.pal)));
    put("c.map", make_map(c));
    std::string list =
        "# code file points\n"
        "12 a.map 4,2 0,0   # reference point first\n"
        "\n"
        "3 b.bmp\n";
    put("pics/list.txt", Bytes(list.begin(), list.end()));
    // The list's entries come first, then the graph given as an argument; 65535 shows that a point
    // coordinate may fill its 2-byte field.
    auto r = gfx({"fpg", "out.fpg", "--list", "pics/list.txt", "999=c.map@65535,1"});
    ASSERT_EQ(r.status, 0) << r.err;

    Palette pal;
    auto recs = parse_fpg(get("out.fpg"), pal);
    // Without --palette the FPG takes the palette of its first graph.
    EXPECT_EQ(pal, a.pal) << "the first graph's palette";
    ASSERT_EQ(recs.size(), 3u);
    // Records keep the order they were given in, not code order, and both text fields carry the
    // bare file name without the pics/ folder.
    EXPECT_EQ(recs[0].code, 12);
    EXPECT_EQ(recs[0].name, "a.map");
    EXPECT_EQ(recs[0].description, "a.map");
    EXPECT_EQ(recs[0].points, (std::vector<std::pair<int, int>>{{4, 2}, {0, 0}}));
    EXPECT_EQ(recs[0].pic.px, a.px);
    EXPECT_EQ(recs[0].pic.w, 9);
    EXPECT_EQ(recs[1].code, 3);
    EXPECT_TRUE(recs[1].points.empty());
    EXPECT_EQ(recs[1].pic.px, b.px);
    EXPECT_EQ(recs[1].pic.h, 7);
    EXPECT_EQ(recs[2].code, 999);
    EXPECT_EQ(recs[2].points, (std::vector<std::pair<int, int>>{{65535, 1}}));
    EXPECT_EQ(recs[2].pic.px, c.px);

    // Any graph comes back out for viewing.
    r = gfx({"convert", "out.fpg", "--code", "3", "three.pcx"});
    // --code picks one graph from the FPG, and the PCX it becomes carries the FPG's palette.
    ASSERT_EQ(r.status, 0) << r.err;
    Picture three = parse_pcx(get("three.pcx"));
    EXPECT_EQ(three.px, b.px);
    EXPECT_EQ(three.pal, a.pal);
}

TEST_F(Qorgfx, GraphsOfAnotherPaletteAreMatchedToTheFpgPalette) {
    Picture a = pattern(16, 16, 6), b = pattern(8, 8, 7);
    Palette target;
    // (i * 11) % 64 gives a target that differs from both pattern palettes, so every graph has to
    // be matched.
    for (int i = 0; i < 768; i++) target[size_t(i)] = uint8_t((i * 11) % 64);
    put("a.map", make_map(a));
    put("b.map", make_map(b));
    put("target.pal", make_pal(target));
    auto r = gfx({"fpg", "out.fpg", "--palette", "target.pal", "1=a.map", "2=b.map"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Matching is not an error, and the run still exits 0, but stderr must say that it happened.
    EXPECT_NE(r.err.find("matched"), std::string::npos) << "the user is told";
    Palette pal;
    auto recs = parse_fpg(get("out.fpg"), pal);
    EXPECT_EQ(pal, target);
    ASSERT_EQ(recs.size(), 2u);
    const Picture* src[2] = {&a, &b};
    for (int g = 0; g < 2; g++)
        for (size_t i = 0; i < src[g]->px.size(); i++) {
            uint8_t p = src[g]->px[i];
            // Index 0 stays 0 as transparent; any other pixel takes the target entry, among
            // 1..255, nearest to its source colour.
            uint8_t expect = p == 0 ? 0 : nearest(target, &src[g]->pal[3 * size_t(p)]);
            ASSERT_EQ(recs[size_t(g)].pic.px[i], expect) << "graph " << g << " pixel " << i;
        }
}

TEST_F(Qorgfx, ErrorsSayWhyAndWriteNothing) {
    put("a.map", make_map(pattern(4, 4, 1)));
    put("b.map", make_map(pattern(4, 4, 2)));
    put("text.txt", Bytes(3000, 'x'));
    put("two.fpg", Bytes{});
    // two.fpg is made by the tool itself, so the convert cases have a real FPG with two graphs to
    // refuse.
    ASSERT_EQ(gfx({"fpg", "two.fpg", "1=a.map", "2=b.map"}).status, 0);
    put("bad.list", Bytes{'5', ' ', 'a', '.', 'm', 'a', 'p', ' ', '3', ';', '4', '\n'});

    struct Case {
        std::vector<std::string> args;
        std::string out, message;
    };
    const Case cases[] = {
        {{"fpg", "o.fpg", "1=a.map", "1=b.map"}, "o.fpg", "code given twice"},
        {{"fpg", "o.fpg", "0=a.map"}, "o.fpg", "1 to 999"},
        {{"fpg", "o.fpg", "1000=a.map"}, "o.fpg", "1 to 999"},
        {{"fpg", "o.fpg", "1=a.map@3"}, "o.fpg", "not X,Y"},
        {{"fpg", "o.fpg", "1=a.map@3,70000"}, "o.fpg", "not X,Y"},
        {{"fpg", "o.fpg", "--list", "bad.list"}, "o.fpg", "bad.list:1"},
        {{"fpg", "o.fpg", "1=missing.map"}, "o.fpg", "cannot read"},
        {{"fpg", "o.map", "1=a.map"}, "o.map", ".fpg"},
        {{"fpg", "o.fpg"}, "o.fpg", "no graphs"},
        {{"convert", "text.txt", "o.map"}, "o.map", "not a picture qorgfx knows: qorgfx reads PNG, BMP, PCX"},
        {{"convert", "a.map", "o.gif"}, "o.gif", ".map, .pcx or .bmp"},
        {{"convert", "two.fpg", "o.map"}, "o.map", "--code"},
        {{"convert", "two.fpg", "--code", "9", "o.map"}, "o.map", "no graph with code 9"},
        {{"convert", "a.map", "--code", "1", "o.map"}, "o.map", "FPG files only"},
    };
    // SCOPED_TRACE puts the command line on any failure; each case must exit 1, say why on stderr
    // and leave its output absent.
    for (const Case& c : cases) {
        std::string line;
        for (auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        auto r = gfx(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(exists(c.out));
    }
    // Usage errors, no command or a missing output name, exit with 2 rather than 1.
    EXPECT_EQ(gfx({}).status, 2);  // usage errors
    EXPECT_EQ(gfx({"convert", "a.map"}).status, 2);
}

TEST(QorgfxArguments, GraphEntriesAndListLines) {
    using qorgfx::GraphSpec;
    GraphSpec g;
    std::string err;
    // A graph argument is code=file followed by any number of @X,Y points; the folder part stays
    // in the file name.
    ASSERT_TRUE(qorgfx::parse_graph_argument("7=dir/x.pcx@1,2@30,40", g, err)) << err;
    EXPECT_EQ(g.code, 7);
    EXPECT_EQ(g.file, "dir/x.pcx");
    ASSERT_EQ(g.points.size(), 2u);
    EXPECT_EQ(g.points[1].x, 30);
    EXPECT_EQ(g.points[1].y, 40);
    EXPECT_TRUE(g.has_points);
    ASSERT_TRUE(qorgfx::parse_graph_argument("999=y.map", g, err));
    // The same GraphSpec is reused, so has_points must be cleared when the new argument has no
    // '@'.
    EXPECT_FALSE(g.has_points);
    for (const char* bad : {"x.map", "=x.map", "7=", "7=x.map@", "7=x.map@1,", "-1=x.map", "12a=x.map", "7=x@1,2,3"})
        EXPECT_FALSE(qorgfx::parse_graph_argument(bad, g, err)) << bad;

    std::vector<GraphSpec> list;
    // Blank lines and '#' comments are skipped, a relative file is joined to the base folder, and
    // an absolute one is kept as written.
    ASSERT_TRUE(qorgfx::parse_graph_list("  # none\n1 a.map\n2 /abs/b.pcx 5,6 # comment\n\n", "l.txt", "base", list,
                                         err))
        << err;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].file, "base/a.map") << "relative to the list's folder";
    EXPECT_EQ(list[1].file, "/abs/b.pcx");
    EXPECT_EQ(list[1].points.size(), 1u);
    // A line with a code but no file fails, and err names the list file and the line number.
    EXPECT_FALSE(qorgfx::parse_graph_list("1 a.map\n2\n", "l.txt", "", list, err));
    EXPECT_NE(err.find("l.txt:2"), std::string::npos) << err;
}

TEST(QorgfxFpgWriter, RefusesWhatARecordCannotHold) {
    qorgfx::Image img;
    img.width = 2;
    img.height = 1;
    img.pixels = {1, 2};
    Palette pal{};
    Bytes out;
    std::string err;
    ASSERT_TRUE(qorgfx::build_fpg(pal, {{5, "a-very-long-file-name.map", img}}, out, err)) << err;
    // 1352 header bytes, a 64-byte record head with no points, and 2 pixels.
    EXPECT_EQ(out.size(), 1352u + 64 + 2);
    // The name field runs from record offset 40 up to the width at 52, so the 25-character name is
    // cut and byte 11 of the field stays 0.
    EXPECT_EQ(out[1352 + 40 + 11], 0) << "file-name field stays terminated";
    qorgfx::Image empty;
    // An image with no pixels, a code used twice and a pixel count short of width * height are
    // each refused.
    EXPECT_FALSE(qorgfx::build_fpg(pal, {{5, "e", empty}}, out, err));
    EXPECT_FALSE(qorgfx::build_fpg(pal, {{5, "a", img}, {5, "b", img}}, out, err));
    img.pixels.pop_back();
    EXPECT_FALSE(qorgfx::build_fpg(pal, {{5, "a", img}}, out, err)) << "pixels missing";
}

// The runtime loads an FPG made by the tool: it adopts the FPG's palette,
// finds graphs by code, reads their pixels and saves one back as a MAP.
TEST_F(Qorgfx, TheRuntimeLoadsTheFpg) {
    Picture a = pattern(10, 6, 8), b = pattern(7, 3, 9);
    b.pal = a.pal;
    put("a.map", make_map(a));
    put("b.map", make_map(b));
    // Graph 7 is a with one point, and graph 2 is b.
    auto r = gfx({"fpg", "pics.fpg", "7=a.map@5,3", "2=b.map"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string game =
        "program main\n"
        "    PUSH \"pics.fpg\"\n"
        "    CALLB load_fpg\n"
        "    POP\n"
        "    PUSH 0\n"
        "    PUSH 7\n"
        "    PUSH \"seven.map\"\n"
        "    CALLB save_map\n"
        "    POP\n"
        "    PUSH \"\"\n"
        "    PUSH 0\n"
        "    PUSH 2\n"
        "    PUSH 4\n"
        "    PUSH 1\n"
        "    CALLB map_get_pixel\n"
        "    CALLB exit\n"
        "end\n";
    // assemble returns the compiled program's path, or an empty string when the source fails to
    // assemble.
    std::string qor = e2e::assemble(dir, "game", game);
    ASSERT_FALSE(qor.empty());
    auto run = e2e::run_game(qor, {}, {}, dir);
    // The expected exit status is b's pixel at x 4, y 1, index 1 * 7 + 4 = 11 in its 7-pixel rows,
    // matching the 2, 4 and 1 pushed before map_get_pixel.
    EXPECT_EQ(run.status, b.px[1 * 7 + 4]) << run.out << run.err;
    Picture seven = parse_map(get("seven.map"));
    EXPECT_EQ(seven.w, 10);
    EXPECT_EQ(seven.h, 6);
    EXPECT_EQ(seven.px, a.px);
    EXPECT_EQ(seven.pal, a.pal) << "the FPG's palette became the game's";
}

}  // namespace
