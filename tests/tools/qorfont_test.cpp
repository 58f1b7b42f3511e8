// qorfont run as a program: fonts made from DejaVu (a font nobody here
// drew) checked glyph by glyph against what FreeType itself reports, glyph
// sheets read with their documented layout, sheets written for viewing,
// and its errors. FNT files are read back by this test's own parser.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/fnt_reader.h"
#include "tests/e2e/pcx_reader.h"
#include "tests/e2e/run_util.h"

namespace {

using Bytes = std::vector<uint8_t>;
// The tests read this system font directly, so they need DejaVu Sans installed at this path.
const std::string DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

using Fnt = fnttest::ReadFont;
using FntGlyph = fnttest::ReadGlyph;
// Thin wrapper so the tests read FNT output through the shared test reader, never through
// qorfont's own code.
Fnt parse_fnt(const std::string& b) { return fnttest::read_fnt(b); }

// What FreeType says about one character at a pixel size.
struct FtGlyph {
    bool present = false;
    int advance = 0, left = 0, top = 0, rows = 0, cols = 0;
    // One flag per bitmap pixel, row by row, rows*cols entries; it stays empty when present is
    // false.
    std::vector<bool> lit;
};

// Owns one FreeType library and one face set to a pixel size; the destructor frees both, so a Face
// must not be copied.
struct Face {
    FT_Library lib{};
    FT_Face face{};
    Face(const std::string& path, int size) {
        FT_Init_FreeType(&lib);
        FT_New_Face(lib, path.c_str(), 0, &face);
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
    }
    ~Face() {
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
    // The ascender is 26.6 fixed point, and adding 63 before the shift rounds up, e.g. 833 gives
    // 896 >> 6 = 14.
    int ascender() const { return int((face->size->metrics.ascender + 63) >> 6); }
    // Monochrome (threshold 0) or grey levels lit from `threshold`.
    FtGlyph glyph(uint32_t unicode, int threshold = 0) const {
        FtGlyph r;
        FT_UInt idx = FT_Get_Char_Index(face, unicode);
        // A character the font lacks, or a glyph that fails to load, returns with present still
        // false, which the caller asserts against.
        if (!idx) return r;
        // Threshold 0 asks for a 1-bit monochrome bitmap; any other value renders 8-bit grey that
        // is compared with the threshold below.
        FT_Int32 flags = threshold ? FT_LOAD_RENDER : (FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
        if (FT_Load_Glyph(face, idx, flags)) return r;
        const FT_GlyphSlot s = face->glyph;
        r.present = true;
        // Advance is also 26.6 fixed point, rounded to the nearest pixel: 450 becomes 482 >> 6 =
        // 7.
        r.advance = int((s->advance.x + 32) >> 6);
        r.left = s->bitmap_left;
        r.top = s->bitmap_top;
        r.rows = int(s->bitmap.rows);
        r.cols = int(s->bitmap.width);
        for (int y = 0; y < r.rows; y++)
            for (int x = 0; x < r.cols; x++) {
                const unsigned char* row = s->bitmap.buffer + y * s->bitmap.pitch;
                // Monochrome rows pack eight pixels per byte, high bit first, so x = 10 reads byte
                // 1 shifted right by 7 - 2 = 5; grey rows hold one byte per pixel.
                r.lit.push_back(threshold ? row[x] >= threshold : (row[x / 8] >> (7 - x % 8)) & 1);
            }
        return r;
    }
};

class Qorfont : public ::testing::Test {
   protected:
    // Each test runs in a fresh directory named after the test, so output files like f.fnt never
    // clash.
    void SetUp() override { dir_ = e2e::fresh_dir(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
    // The binary path goes in front as argv[0], and the process runs with dir_ as its working
    // directory.
    e2e::RunResult qorfont(std::vector<std::string> args) {
        args.insert(args.begin(), QORFONT_BIN);
        return e2e::run(args, {}, dir_);
    }
    std::string path(const std::string& n) const { return dir_ + "/" + n; }
    bool exists(const std::string& n) const {
        struct stat st;
        return stat(path(n).c_str(), &st) == 0;
    }
    std::string dir_;
};

// The glyph FreeType's report gives, by qorfont's documented rule: the
// box spans the advance and the ink, the line's top is the highest row
// any glyph of the range reaches (at least the ascender).
void expect_glyph_matches(const Fnt& f, int code, const FtGlyph& ft, int line_top, int colour) {
    const FntGlyph& g = f.g[code];
    // The box runs from the leftmost of the pen origin and the ink to the rightmost of the advance
    // and the ink: left -1, cols 6, advance 7 gives x0 = -1, x1 = 7, width 8.
    const int x0 = std::min(0, ft.left), x1 = std::max(ft.advance, ft.left + ft.cols);
    EXPECT_EQ(g.width, x1 - x0) << "code " << code;
    // A glyph with no lit pixel, such as the space, must be stored with height 0 and no pixels.
    bool ink = std::find(ft.lit.begin(), ft.lit.end(), true) != ft.lit.end();
    if (!ink) {
        EXPECT_EQ(g.height, 0) << "code " << code;
        return;
    }
    EXPECT_EQ(g.height, ft.rows) << "code " << code;
    // y_offset counts rows down from the line top to the bitmap's top row, e.g. line_top 13 and
    // top 10 give 3.
    EXPECT_EQ(g.y_offset, line_top - ft.top) << "code " << code;
    ASSERT_EQ(g.px.size(), size_t(g.width) * size_t(g.height));
    for (int y = 0; y < ft.rows; y++)
        for (int x = 0; x < g.width; x++) {
            // fx maps a box column back to a bitmap column; with left 2, cols 3 and advance 6, x0
            // is 0, so box columns 2..4 hold the bitmap and columns 0, 1 and 5 stay 0.
            int fx = x + x0 - ft.left;
            bool lit = fx >= 0 && fx < ft.cols && ft.lit[size_t(y * ft.cols + fx)];
            ASSERT_EQ(g.px[size_t(y * g.width + x)], lit ? colour : 0) << "code " << code << " at " << x << "," << y;
        }
}

TEST_F(Qorfont, TrueTypeGlyphsAreWhatFreeTypeReports) {
    // The first case gives no --range yet still expects only codes 32..126, which makes that the
    // default span; the third uses grey rendering with threshold 128 and reaches past 127 into the
    // table below.
    struct Case {
        int size, threshold, colour;
        std::string range;
        int first, last;
    } cases[] = {{14, 0, 15, "", 32, 126}, {24, 0, 200, "48-57", 48, 57}, {11, 128, 7, "32-165", 32, 165}};
    for (const Case& c : cases) {
        std::vector<std::string> args = {"ttf", DEJAVU, "f.fnt", "--size", std::to_string(c.size),
                                         "--colour", std::to_string(c.colour)};
        if (c.threshold) args.insert(args.end(), {"--threshold", std::to_string(c.threshold)});
        if (!c.range.empty()) args.insert(args.end(), {"--range", c.range});
        e2e::RunResult r = qorfont(args);
        ASSERT_EQ(r.status, 0) << r.err;
        Fnt f = parse_fnt(e2e::read_file(path("f.fnt")));
        ASSERT_EQ(f.error, "");
        Face face(DEJAVU, c.size);
        // Code page 437 for the accented letters the font has.
        auto unicode = [](int code) -> uint32_t {
            static const uint16_t high[] = {0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF,
                                            0xEE, 0xEC, 0xC4, 0xC5, 0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9,
                                            0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0x20A7, 0x192, 0xE1, 0xED, 0xF3, 0xFA,
                                            0xF1, 0xD1};
            // A code below 127 is its own Unicode value; codes 128..0xA5 read the table at code -
            // 128, and any higher code yields 0, which the line_top loop skips.
            if (code < 127) return uint32_t(code);
            return code <= 0xA5 ? high[code - 128] : 0;
        };
        // The line top starts at the ascender and is raised by any in-range glyph whose ink
        // reaches higher, matching the rule expect_glyph_matches checks.
        int line_top = face.ascender();
        for (int code = c.first; code <= c.last; code++)
            if (unicode(code)) line_top = std::max(line_top, face.glyph(unicode(code), c.threshold).top);
        for (int code = 0; code < 256; code++) {
            // code >= 127 && code < 128 selects only 127, which like every code outside the range
            // must be stored with width 0.
            if (code < c.first || code > c.last || (code >= 127 && code < 128)) {
                EXPECT_EQ(f.g[code].width, 0) << "code " << code << " outside the range";
                continue;
            }
            FtGlyph ft = face.glyph(unicode(code), c.threshold);
            // Every in-range code is required to exist in DejaVu, so a font without one of these
            // characters fails here rather than inside the pixel comparison.
            ASSERT_TRUE(ft.present) << code;
            expect_glyph_matches(f, code, ft, line_top, c.colour);
        }
    }
}

// An 8-bit BMP, written from the format.
std::string bmp(int w, int h, const Bytes& px) {
    auto le = [](std::string& b, uint32_t v, int n) {
        for (int k = 0; k < n; k++) b.push_back(char(v >> (8 * k)));
    };
    // Each BMP row is padded to a multiple of 4 bytes: width 5 gives 8 and width 128 stays 128.
    const int row = (w + 3) & ~3;
    std::string b = "BM";
    // File size = 14-byte file header + 40-byte info header + 256 four-byte palette entries + the
    // padded pixel rows.
    le(b, 14 + 40 + 1024 + uint32_t(row * h), 4);
    le(b, 0, 4);
    le(b, 14 + 40 + 1024, 4);
    // A positive height marks the rows as stored bottom-up, which the loop below follows.
    for (uint32_t v : {40u, uint32_t(w), uint32_t(h)}) le(b, v, 4);
    le(b, 1, 2);
    le(b, 8, 2);
    // No compression, the image size, the two resolution fields, 256 colours used and 0 important.
    for (uint32_t v : {0u, uint32_t(row * h), 2835u, 2835u, 256u, 0u}) le(b, v, 4);
    // A grey palette: i * 0x010101 writes the same value i into blue, green and red.
    for (int i = 0; i < 256; i++) le(b, uint32_t(i * 0x010101), 4);
    for (int y = h - 1; y >= 0; y--) {
        for (int x = 0; x < w; x++) b.push_back(char(px[size_t(y * w + x)]));
        b.append(size_t(row - w), '\0');
    }
    return b;
}

TEST_F(Qorfont, GlyphSheetsFollowTheirLayout) {
    // 16 x 2 cells of 8 x 10, first code 64. Cell 1 ('A') has ink in
    // columns 2..4, rows 3..6; cell 17 ('Q') one pixel at (7, 9); cell 2
    // is empty.
    const int W = 128, H = 20;
    // The sheet is 128 x 20, so 8 x 10 cells give 16 across and 2 down; with first code 64, cell 1
    // is 'A' (65) and cell 17 is 'Q' (81).
    Bytes px(W * H, 0);
    // Cell 1 starts at column 8; each ink value is 10 + x + y, so every pixel can be told apart
    // after trimming.
    for (int y = 3; y <= 6; y++)
        for (int x = 2; x <= 4; x++) px[size_t(y * W + 8 + x)] = uint8_t(10 + x + y);
    // Row 19 is row 9 of the second cell row, and column 15 is column 7 of its second cell, which
    // is cell 17.
    px[size_t(19 * W + 8 + 7)] = 99;
    e2e::write_file(path("s.bmp"), bmp(W, H, px));

    ASSERT_EQ(qorfont({"sheet", "s.bmp", "p.fnt", "--cell", "8x10", "--first", "64"}).status, 0);
    Fnt p = parse_fnt(e2e::read_file(path("p.fnt")));
    ASSERT_EQ(p.error, "");
    const FntGlyph& a = p.g['A'];
    // Ink is trimmed from the left, so glyph column 0 is sheet column 2 and the expected value is
    // 10 + (x + 2) + (y + 3).
    EXPECT_EQ(a.width, 4) << "three inked columns and one of spacing";
    EXPECT_EQ(a.height, 4);
    EXPECT_EQ(a.y_offset, 3);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) EXPECT_EQ(a.px[size_t(y * 4 + x)], x < 3 ? 10 + (x + 2) + (y + 3) : 0);
    EXPECT_EQ(p.g['Q'].width, 2);
    // 'Q' has one ink column plus one of spacing, and its only ink row is cell row 9.
    EXPECT_EQ(p.g['Q'].y_offset, 9);
    EXPECT_EQ(p.g['B'].width, 0) << "an empty cell is a missing glyph";
    // Entry 5 of the grey palette is 5 in 8 bits, and 5 * 63 / 255 in integer arithmetic is 1, the
    // red byte at index 15.
    EXPECT_EQ(p.palette[3 * 5], 5 * 63 / 255) << "the picture's palette, as 6-bit components";

    // Fixed cells, one colour, a range.
    ASSERT_EQ(qorfont({"sheet", "s.bmp", "x.fnt", "--cell", "8x10", "--first", "64", "--fixed", "--colour", "3",
                       "--range", "64-80"})
                  .status,
              0);
    Fnt x = parse_fnt(e2e::read_file(path("x.fnt")));
    // With --fixed every in-range glyph keeps the full 8-pixel cell width, even an empty one like
    // 'B' or '@', but gets no rows without ink.
    EXPECT_EQ(x.g['A'].width, 8);
    EXPECT_EQ(x.g['B'].width, 8);
    EXPECT_EQ(x.g['B'].height, 0);
    // Columns are not trimmed in fixed mode, so px[2] is sheet column 2 of the first ink row, and
    // --colour replaced its value with 3.
    EXPECT_EQ(x.g['A'].px[2], 3);
    EXPECT_EQ(x.g['Q'].width, 0) << "code 81 is outside the range";
    EXPECT_EQ(x.g['@'].width, 8);
}

TEST_F(Qorfont, ViewWritesEveryGlyphIntoItsCell) {
    ASSERT_EQ(qorfont({"ttf", DEJAVU, "f.fnt", "--size", "12", "--colour", "9"}).status, 0);
    e2e::RunResult r = qorfont({"view", "f.fnt", "v.pcx"});
    ASSERT_EQ(r.status, 0) << r.err;
    Fnt f = parse_fnt(e2e::read_file(path("f.fnt")));
    // The expected cell is the widest glyph by the lowest ink bottom (y_offset + height), never
    // smaller than 1 x 1; the tool prints that size on stdout.
    int cw = 1, bottom = 1;
    for (const FntGlyph& g : f.g) {
        cw = std::max(cw, g.width);
        if (g.height) bottom = std::max(bottom, g.y_offset + g.height);
    }
    EXPECT_EQ(r.out, "cells " + std::to_string(cw) + "x" + std::to_string(bottom) + "\n");
    pcxtest::Image img;
    ASSERT_EQ(pcxtest::read_pcx(e2e::read_file(path("v.pcx")), img), "");
    ASSERT_EQ(img.width, 16 * cw);
    ASSERT_EQ(img.height, 16 * bottom);
    // Glyph c sits in cell row c / 16 and cell column c % 16; inside the cell its pixels start
    // y_offset rows down, and everything else is 0.
    for (int c : {'A', 'g', '@', '~'}) {
        const FntGlyph& g = f.g[c];
        for (int y = 0; y < bottom; y++)
            for (int x = 0; x < cw; x++) {
                int gy = y - g.y_offset;
                int want = (x < g.width && gy >= 0 && gy < g.height) ? g.px[size_t(gy * g.width + x)] : 0;
                ASSERT_EQ(img.pixels[size_t(((c / 16) * bottom + y) * img.width + (c % 16) * cw + x)], want)
                    << char(c) << " at " << x << "," << y;
            }
    }
    // Read back as a sheet with that cell size: the same ink.
    ASSERT_EQ(qorfont({"sheet", "v.pcx", "back.fnt", "--cell", std::to_string(cw) + "x" + std::to_string(bottom)})
                  .status,
              0);
    // The view is cut back into cells of the printed size, so a glyph's ink should come back with
    // the same height and vertical offset.
    Fnt back = parse_fnt(e2e::read_file(path("back.fnt")));
    EXPECT_EQ(back.g['H'].height, f.g['H'].height);
    EXPECT_EQ(back.g['H'].y_offset, f.g['H'].y_offset);
}

TEST_F(Qorfont, ErrorsSayWhyAndWriteNothing) {
    e2e::write_file(path("junk.ttf"), "not a font at all");
    // An 8-byte magic built with an explicit length so its zero bytes survive, then 100 zero
    // bytes: a header too short to be a whole FNT.
    e2e::write_file(path("short.fnt"), std::string("fnt\x1a\x0d\x0a\0\0", 8) + std::string(100, '\0'));
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{}, "usage"},
        {{"paint"}, "qorfont: paint: unknown command"},
        {{"ttf", DEJAVU, "o.fnt"}, "qorfont: --size: the pixel size is required"},
        {{"ttf", DEJAVU, "o.fnt", "--size", "0"}, "qorfont: --size: a pixel size"},
        {{"ttf", DEJAVU, "o.fnt", "--size", "12", "--colour", "256"}, "qorfont: --colour: a colour 1..255"},
        {{"ttf", DEJAVU, "o.fnt", "--size", "12", "--threshold", "0"}, "qorfont: --threshold: a grey level"},
        {{"ttf", DEJAVU, "o.fnt", "--size", "12", "--range", "90-80"}, "qorfont: --range: codes A-B"},
        {{"ttf", DEJAVU, "o.fnt", "--size", "12", "--frobnicate"}, "qorfont: --frobnicate: unknown option"},
        {{"ttf", "junk.ttf", "o.fnt", "--size", "12"}, "qorfont: junk.ttf: not a font FreeType can read"},
        {{"ttf", DEJAVU, "o.fnt", "--size", "400"}, "pixels wide; at most 255"},
        {{"ttf", DEJAVU, "o.fnt", "--size", "12", "--palette", "none.pal"}, "qorfont: none.pal:"},
        {{"sheet", "junk.ttf", "o.fnt"}, "qorfont: junk.ttf:"},
        {{"view", "short.fnt", "o.pcx"}, "qorfont: short.fnt: damaged FNT file"},
        {{"view", "junk.ttf", "o.pcx"}, "qorfont: junk.ttf: not an FNT file"},
        {{"ttf", DEJAVU, "nodir/o.fnt", "--size", "12"}, "qorfont: nodir/o.fnt: cannot be written"},
    };
    // Each error must exit with 1, carry its text somewhere in stderr and leave neither o.fnt nor
    // o.pcx; a plain usage error also exits 1 here.
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        e2e::RunResult r = qorfont(args);
        EXPECT_EQ(r.status, 1) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(exists("o.fnt") || exists("o.pcx")) << c.says;
    }
    // --help is not an error: exit 0, the usage on stdout and nothing on stderr.
    e2e::RunResult help = qorfont({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("qorfont ttf FONT OUT.fnt --size PIXELS"), std::string::npos);
    EXPECT_EQ(help.err, "");
}

}  // namespace
