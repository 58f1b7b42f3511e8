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
#include "tools/gfx/fpg_writer.h"
#include "tools/gfx/graph_list.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Palette = std::array<uint8_t, 768>;

// ---- Small readers and writers of the formats, written from their layouts ----

uint32_t le(const Bytes& b, size_t at, int n) {
    uint32_t v = 0;
    for (int k = n - 1; k >= 0; k--) v = v << 8 | b.at(at + size_t(k));
    return v;
}
void put_le(Bytes& b, uint32_t v, int n) {
    for (int k = 0; k < n; k++) b.push_back(uint8_t(v >> (8 * k)));
}

struct Picture {
    int w = 0, h = 0;
    Bytes px;
    Palette pal{};  // 6-bit components
};

Bytes magic(const char* t) { return {uint8_t(t[0]), uint8_t(t[1]), uint8_t(t[2]), 0x1A, 0x0D, 0x0A, 0x00}; }

Bytes make_map(const Picture& p) {
    Bytes b = magic("map");
    b.push_back(0);
    put_le(b, uint32_t(p.w), 2);
    put_le(b, uint32_t(p.h), 2);
    put_le(b, 1, 4);
    b.resize(48, 0);
    b.insert(b.end(), p.pal.begin(), p.pal.end());
    b.resize(1392, 0);
    put_le(b, 0, 2);
    b.insert(b.end(), p.px.begin(), p.px.end());
    return b;
}

Picture parse_map(const Bytes& b) {
    Picture p;
    EXPECT_TRUE(std::equal(b.begin(), b.begin() + 7, magic("map").begin()));
    p.w = int(le(b, 8, 2));
    p.h = int(le(b, 10, 2));
    std::copy(b.begin() + 48, b.begin() + 48 + 768, p.pal.begin());
    size_t n = le(b, 1392, 2);
    size_t at = 1394 + 4 * n;
    p.px.assign(b.begin() + long(at), b.end());
    return p;
}

// PCX: header, run-length data (runs 0xC0 + n), marker 12, 8-bit palette.
Picture parse_pcx(const Bytes& b, Bytes* raw_palette = nullptr) {
    Picture p;
    EXPECT_EQ(b.at(0), 10);
    EXPECT_EQ(b.at(2), 1);
    EXPECT_EQ(b.at(3), 8);
    EXPECT_EQ(b.at(65), 1);
    p.w = int(le(b, 8, 2)) - int(le(b, 4, 2)) + 1;
    p.h = int(le(b, 10, 2)) - int(le(b, 6, 2)) + 1;
    size_t i = 128;
    while (p.px.size() < size_t(p.w * p.h)) {
        uint8_t c = b.at(i++);
        if ((c & 0xC0) == 0xC0) p.px.insert(p.px.end(), c & 0x3F, b.at(i++));
        else p.px.push_back(c);
    }
    EXPECT_EQ(p.px.size(), size_t(p.w * p.h)) << "no run crosses the end of the picture";
    EXPECT_EQ(b.at(i), 12) << "palette marker";
    EXPECT_EQ(b.size(), i + 1 + 768);
    for (int k = 0; k < 768; k++) p.pal[size_t(k)] = uint8_t(b.at(i + 1 + size_t(k)) >> 2);
    if (raw_palette) raw_palette->assign(b.begin() + long(i) + 1, b.end());
    return p;
}

// An uncompressed bottom-up BMP with `bits` per pixel (8: palette of
// 256 entries, 8-bit components; 24: the palette colours themselves).
Bytes make_bmp(const Picture& p, const std::array<uint8_t, 768>& pal8, int bits = 8) {
    const int row = ((p.w * bits / 8) + 3) & ~3;
    const uint32_t pal_bytes = bits == 8 ? 1024 : 0;
    const uint32_t offset = 14 + 40 + pal_bytes;
    Bytes b = {'B', 'M'};
    put_le(b, offset + uint32_t(row * p.h), 4);
    put_le(b, 0, 4);
    put_le(b, offset, 4);
    put_le(b, 40, 4);
    put_le(b, uint32_t(p.w), 4);
    put_le(b, uint32_t(p.h), 4);
    put_le(b, 1, 2);
    put_le(b, uint32_t(bits), 2);
    put_le(b, 0, 4);  // no compression
    put_le(b, uint32_t(row * p.h), 4);
    put_le(b, 2835, 4);
    put_le(b, 2835, 4);
    put_le(b, bits == 8 ? 256 : 0, 4);
    put_le(b, 0, 4);
    if (bits == 8)
        for (int i = 0; i < 256; i++) b.insert(b.end(), {pal8[3 * i + 2], pal8[3 * i + 1], pal8[3 * i], 0});
    for (int y = p.h - 1; y >= 0; y--) {
        Bytes line;
        for (int x = 0; x < p.w; x++) {
            uint8_t v = p.px[size_t(y * p.w + x)];
            if (bits == 8) line.push_back(v);
            else line.insert(line.end(), {pal8[3 * v + 2], pal8[3 * v + 1], pal8[3 * v]});
        }
        line.resize(size_t(row), 0);
        b.insert(b.end(), line.begin(), line.end());
    }
    return b;
}

Picture parse_bmp(const Bytes& b, Palette* pal8 = nullptr) {
    Picture p;
    EXPECT_EQ(b.at(0), 'B');
    EXPECT_EQ(le(b, 28, 2), 8u) << "8 bits per pixel";
    const uint32_t offset = le(b, 10, 4), header = le(b, 14, 4);
    p.w = int(le(b, 18, 4));
    int32_t h = int32_t(le(b, 22, 4));
    const bool bottom_up = h > 0;
    p.h = bottom_up ? h : -h;
    uint32_t colours = le(b, 46, 4);
    if (colours == 0) colours = 256;
    for (uint32_t i = 0; i < colours; i++) {
        size_t at = 14 + header + 4 * i;
        for (int k = 0; k < 3; k++) {
            uint8_t v = b.at(at + size_t(2 - k));
            p.pal[3 * i + size_t(k)] = uint8_t(v >> 2);
            if (pal8) (*pal8)[3 * i + size_t(k)] = v;
        }
    }
    const int row = (p.w + 3) & ~3;
    p.px.resize(size_t(p.w * p.h));
    for (int y = 0; y < p.h; y++) {
        size_t src = offset + size_t(row) * size_t(bottom_up ? p.h - 1 - y : y);
        std::copy(b.begin() + long(src), b.begin() + long(src) + p.w, p.px.begin() + long(y * p.w));
    }
    return p;
}

struct FpgRecord {
    int32_t code, length;
    std::string description, name;
    Picture pic;
    std::vector<std::pair<int, int>> points;
};

std::vector<FpgRecord> parse_fpg(const Bytes& b, Palette& pal) {
    EXPECT_TRUE(std::equal(b.begin(), b.begin() + 7, magic("fpg").begin()));
    std::copy(b.begin() + 8, b.begin() + 776, pal.begin());
    std::vector<FpgRecord> out;
    for (size_t at = 1352; at < b.size();) {
        FpgRecord r;
        r.code = int32_t(le(b, at, 4));
        r.length = int32_t(le(b, at + 4, 4));
        r.description = std::string(reinterpret_cast<const char*>(&b[at + 8]));
        r.name = std::string(reinterpret_cast<const char*>(&b[at + 40]));
        r.pic.w = int(le(b, at + 52, 4));
        r.pic.h = int(le(b, at + 56, 4));
        int n = int(le(b, at + 60, 4));
        for (int i = 0; i < n; i++)
            r.points.push_back({int(le(b, at + 64 + 4 * size_t(i), 2)), int(le(b, at + 66 + 4 * size_t(i), 2))});
        size_t px = at + 64 + 4 * size_t(n);
        r.pic.px.assign(b.begin() + long(px), b.begin() + long(px) + r.pic.w * r.pic.h);
        EXPECT_EQ(size_t(r.length), 64 + 4 * size_t(n) + r.pic.px.size());
        out.push_back(r);
        at += size_t(r.length);
    }
    return out;
}

// ---- Test pictures ----

// Odd width, rows with runs longer than 63, runs across row ends, values
// below and above 64, transparent pixels.
Picture pattern(int w, int h, int seed) {
    Picture p;
    p.w = w;
    p.h = h;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t v = y % 3 == 0 ? uint8_t(200 + seed) : uint8_t((x * 7 + y * 13 + seed) % 256);
            if ((x + y) % 11 == 0) v = 0;
            p.px.push_back(v);
        }
    for (int i = 0; i < 768; i++) p.pal[size_t(i)] = uint8_t((i * 5 + seed * 3) % 64);
    return p;
}

Palette to8(const Palette& six) {
    Palette p;
    for (int i = 0; i < 768; i++) p[size_t(i)] = uint8_t(six[size_t(i)] * 4);
    return p;
}

// Nearest colour among 1..255 by squared distance, lowest index on ties.
uint8_t nearest(const Palette& pal, const uint8_t* c) {
    int best = -1, best_d = 1 << 30;
    for (int i = 1; i < 256; i++) {
        int d = 0;
        for (int k = 0; k < 3; k++) d += (pal[size_t(3 * i + k)] - c[k]) * (pal[size_t(3 * i + k)] - c[k]);
        if (d < best_d) best_d = d, best = i;
    }
    return uint8_t(best);
}

class Qorgfx : public ::testing::Test {
   protected:
    void SetUp() override {
        dir = e2e::fresh_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_FALSE(dir.empty());
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    e2e::RunResult gfx(std::vector<std::string> args) {
        args.insert(args.begin(), QORGFX_BIN);
        return e2e::run(args, {}, dir);
    }
    void put(const std::string& name, const Bytes& b) {
        ASSERT_TRUE(e2e::write_file(path(name), std::string(b.begin(), b.end())));
    }
    Bytes get(const std::string& name) {
        std::string s = e2e::read_file(path(name));
        return Bytes(s.begin(), s.end());
    }
    bool exists(const std::string& name) {
        struct stat st;
        return stat(path(name).c_str(), &st) == 0;
    }
    std::string dir;
};

void expect_same(const Picture& a, const Picture& b) {
    EXPECT_EQ(a.w, b.w);
    EXPECT_EQ(a.h, b.h);
    EXPECT_EQ(a.px, b.px);
    EXPECT_EQ(a.pal, b.pal);
}

TEST_F(Qorgfx, MapToPcxToMapKeepsEveryPixelAndTheColours) {
    Picture src = pattern(67, 5, 1);
    put("a.map", make_map(src));
    auto r = gfx({"convert", "a.map", "a.pcx"});
    ASSERT_EQ(r.status, 0) << r.err;
    Bytes raw;
    Picture pcx = parse_pcx(get("a.pcx"), &raw);
    expect_same(pcx, src);
    Palette pal8 = to8(src.pal);
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), pal8.begin())) << "PCX palette components are 4 times the 6-bit ones";

    r = gfx({"convert", "a.pcx", "b.map"});
    ASSERT_EQ(r.status, 0) << r.err;
    expect_same(parse_map(get("b.map")), src);
}

TEST_F(Qorgfx, EightBitBmpBecomesAMapAndAMapABmp) {
    Picture src = pattern(5, 3, 2);  // rows padded to 8 bytes in the BMP
    Palette pal8;
    for (int i = 0; i < 768; i++) pal8[size_t(i)] = uint8_t(i * 37 % 256);
    put("in.bmp", make_bmp(src, pal8));
    auto r = gfx({"convert", "in.bmp", "in.map"});
    ASSERT_EQ(r.status, 0) << r.err;
    Picture m = parse_map(get("in.map"));
    EXPECT_EQ(m.w, 5);
    EXPECT_EQ(m.h, 3);
    EXPECT_EQ(m.px, src.px);
    for (int i = 0; i < 768; i++) ASSERT_EQ(m.pal[size_t(i)], pal8[size_t(i)] >> 2) << i;

    r = gfx({"convert", "in.map", "OUT.BMP"});
    ASSERT_EQ(r.status, 0) << r.err;
    Palette back8;
    Picture b = parse_bmp(get("OUT.BMP"), &back8);
    EXPECT_EQ(b.px, src.px);
    EXPECT_EQ(b.pal, m.pal);
    for (int i = 0; i < 768; i++) ASSERT_EQ(back8[size_t(i)], m.pal[size_t(i)] * 4) << i;
}

TEST_F(Qorgfx, FpgFromAListAndArguments) {
    Picture a = pattern(9, 4, 3), b = pattern(3, 7, 4), c = pattern(70, 2, 5);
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
    auto r = gfx({"fpg", "out.fpg", "--list", "pics/list.txt", "999=c.map@65535,1"});
    ASSERT_EQ(r.status, 0) << r.err;

    Palette pal;
    auto recs = parse_fpg(get("out.fpg"), pal);
    EXPECT_EQ(pal, a.pal) << "the first graph's palette";
    ASSERT_EQ(recs.size(), 3u);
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
    ASSERT_EQ(r.status, 0) << r.err;
    Picture three = parse_pcx(get("three.pcx"));
    EXPECT_EQ(three.px, b.px);
    EXPECT_EQ(three.pal, a.pal);
}

TEST_F(Qorgfx, GraphsOfAnotherPaletteAreMatchedToTheFpgPalette) {
    Picture a = pattern(16, 16, 6), b = pattern(8, 8, 7);
    Palette target;
    for (int i = 0; i < 768; i++) target[size_t(i)] = uint8_t((i * 11) % 64);
    Bytes pal_file = magic("pal");
    pal_file.push_back(0);
    pal_file.insert(pal_file.end(), target.begin(), target.end());
    put("a.map", make_map(a));
    put("b.map", make_map(b));
    put("target.pal", pal_file);
    auto r = gfx({"fpg", "out.fpg", "--palette", "target.pal", "1=a.map", "2=b.map"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("matched"), std::string::npos) << "the user is told";
    Palette pal;
    auto recs = parse_fpg(get("out.fpg"), pal);
    EXPECT_EQ(pal, target);
    ASSERT_EQ(recs.size(), 2u);
    const Picture* src[2] = {&a, &b};
    for (int g = 0; g < 2; g++)
        for (size_t i = 0; i < src[g]->px.size(); i++) {
            uint8_t p = src[g]->px[i];
            uint8_t expect = p == 0 ? 0 : nearest(target, &src[g]->pal[3 * size_t(p)]);
            ASSERT_EQ(recs[size_t(g)].pic.px[i], expect) << "graph " << g << " pixel " << i;
        }
}

TEST_F(Qorgfx, ErrorsSayWhyAndWriteNothing) {
    put("a.map", make_map(pattern(4, 4, 1)));
    put("b.map", make_map(pattern(4, 4, 2)));
    put("text.txt", Bytes(3000, 'x'));
    Picture rgb = pattern(4, 2, 3);
    put("rgb.bmp", make_bmp(rgb, to8(rgb.pal), 24));
    put("two.fpg", Bytes{});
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
        {{"convert", "text.txt", "o.map"}, "o.map", "not a MAP, FPG, PCX or BMP"},
        {{"convert", "rgb.bmp", "o.map"}, "o.map", "8-bit"},
        {{"convert", "a.map", "o.gif"}, "o.gif", ".map, .pcx or .bmp"},
        {{"convert", "two.fpg", "o.map"}, "o.map", "--code"},
        {{"convert", "two.fpg", "--code", "9", "o.map"}, "o.map", "no graph with code 9"},
        {{"convert", "a.map", "--code", "1", "o.map"}, "o.map", "FPG files only"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        auto r = gfx(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(exists(c.out));
    }
    EXPECT_EQ(gfx({}).status, 2);  // usage errors
    EXPECT_EQ(gfx({"convert", "a.map"}).status, 2);
}

TEST(QorgfxArguments, GraphEntriesAndListLines) {
    using qorgfx::GraphSpec;
    GraphSpec g;
    std::string err;
    ASSERT_TRUE(qorgfx::parse_graph_argument("7=dir/x.pcx@1,2@30,40", g, err)) << err;
    EXPECT_EQ(g.code, 7);
    EXPECT_EQ(g.file, "dir/x.pcx");
    ASSERT_EQ(g.points.size(), 2u);
    EXPECT_EQ(g.points[1].x, 30);
    EXPECT_EQ(g.points[1].y, 40);
    EXPECT_TRUE(g.has_points);
    ASSERT_TRUE(qorgfx::parse_graph_argument("999=y.map", g, err));
    EXPECT_FALSE(g.has_points);
    for (const char* bad : {"x.map", "=x.map", "7=", "7=x.map@", "7=x.map@1,", "-1=x.map", "12a=x.map", "7=x@1,2,3"})
        EXPECT_FALSE(qorgfx::parse_graph_argument(bad, g, err)) << bad;

    std::vector<GraphSpec> list;
    ASSERT_TRUE(qorgfx::parse_graph_list("  # none\n1 a.map\n2 /abs/b.pcx 5,6 # comment\n\n", "l.txt", "base", list,
                                         err))
        << err;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].file, "base/a.map") << "relative to the list's folder";
    EXPECT_EQ(list[1].file, "/abs/b.pcx");
    EXPECT_EQ(list[1].points.size(), 1u);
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
    EXPECT_EQ(out.size(), 1352u + 64 + 2);
    EXPECT_EQ(out[1352 + 40 + 11], 0) << "file-name field stays terminated";
    qorgfx::Image empty;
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
    std::string qor = e2e::assemble(dir, "game", game);
    ASSERT_FALSE(qor.empty());
    auto run = e2e::run_game(qor, {}, {}, dir);
    EXPECT_EQ(run.status, b.px[1 * 7 + 4]) << run.out << run.err;
    Picture seven = parse_map(get("seven.map"));
    EXPECT_EQ(seven.w, 10);
    EXPECT_EQ(seven.h, 6);
    EXPECT_EQ(seven.px, a.px);
    EXPECT_EQ(seven.pal, a.pal) << "the FPG's palette became the game's";
}

}  // namespace
