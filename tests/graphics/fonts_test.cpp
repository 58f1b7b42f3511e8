// Fonts: the packed system font and its colours, loading FNT files (and
// refusing damaged ones), font metrics, unloading, write_in_map, and
// fonts following a forced palette.
#include "graphics/fonts.h"

#include <unistd.h>

#include "tests/graphics/fnt_fixture.h"
#include "tests/graphics/store_support.h"

namespace {

using namespace storetest;
using fnttest::FntGlyph;
using fnttest::fnt_file;
using fnttest::solid;

constexpr int32_t B_LOAD_FNT = 15, B_UNLOAD_FNT = 76, B_WRITE_IN_MAP = 152;

class FontTest : public StoreTest {
   protected:
    void SetUp() override {
        StoreTest::SetUp();
        clear_font_table();
        system_font();
        load_system_palette();
        nueva_paleta();
    }
    void TearDown() override {
        clear_font_table();
        StoreTest::TearDown();
    }
    static int32_t load_fnt(const std::string& file) { return call(B_LOAD_FNT, bi_load_fnt, {name(file)}); }
    static int32_t load_fnt_silenced(const std::string& file) {
        return call_silenced(B_LOAD_FNT, bi_load_fnt, {name(file)});
    }
    static int32_t write_in_map(int32_t font, const std::string& text, int32_t alignment) {
        return call(B_WRITE_IN_MAP, bi_write_in_map, {font, name(text), alignment});
    }
};

// The glyph of `c` in the text art, row by row, as the packed table holds it.
std::string packed_rows(int c) {
    std::string s;
    for (int bit = 0; bit < 48; bit++) {
        int b = c * 48 + bit;
        s += (_06x08[b / 8] & (0x80 >> (b % 8))) ? '#' : '.';
        if (bit % 6 == 5) s += '\n';
    }
    return s;
}

TEST(SystemFontBits, LetterAIsPackedBitForBit) {
    // .###.. #...#. #...#. #####. #...#. #...#. #...#. ...... run on as
    // 011100 100010 100010 111110 100010 100010 100010 000000.
    ASSERT_NE(_06x08, nullptr);
    const uint8_t want[6] = {0x72, 0x28, 0xBE, 0x8A, 0x28, 0x80};
    for (int i = 0; i < 6; i++) EXPECT_EQ(_06x08[65 * 6 + i], want[i]) << "byte " << i;
}

TEST(SystemFontBits, EveryPrintableAndAccentedLetterIsDrawnAndDistinct) {
    std::vector<int> codes;
    for (int c = 33; c <= 126; c++) codes.push_back(c);
    for (int c = 0x80; c <= 0x9A; c++) codes.push_back(c);
    for (int c = 0xA0; c <= 0xA5; c++) codes.push_back(c);
    for (int c : codes) EXPECT_NE(packed_rows(c).find('#'), std::string::npos) << "code " << c << " is blank";
    for (size_t i = 0; i < codes.size(); i++)
        for (size_t j = i + 1; j < codes.size(); j++)
            EXPECT_NE(packed_rows(codes[i]), packed_rows(codes[j])) << codes[i] << " and " << codes[j];
    EXPECT_EQ(packed_rows(' ').find('#'), std::string::npos);
}

TEST_F(FontTest, SystemFontIsFontZeroWithItsRecord) {
    ASSERT_NE(fonts[0], nullptr);
    const Glyph* gl = glyph_table(fonts[0]);
    for (int c : {0, 65, 255}) {
        EXPECT_EQ(gl[c].width, 6);
        EXPECT_EQ(gl[c].height, 8);
        EXPECT_EQ(gl[c].y_offset, 0);
        EXPECT_EQ(gl[c].offset, 5452 + 48 * c);
    }
    EXPECT_EQ(f_i[0].average_width, 6);
    EXPECT_EQ(f_i[0].space_width, 3);
    EXPECT_EQ(f_i[0].line_height, 8);
}

// The recolouring rule written out on its own: lit pixels (bits of the
// packed table) become `white`, each followed by a `black` shadow unless
// at i mod 8 = 7 or before another lit pixel.
std::vector<uint8_t> recoloured_model(uint8_t white, uint8_t black) {
    std::vector<uint8_t> px(12288);
    for (int b = 0; b < 12288; b++) px[b] = (_06x08[b / 8] & (0x80 >> (b % 8))) ? 1 : 0;
    for (int i = 0; i < 12288; i++) {
        if (px[i] != 1) continue;
        px[i] = white;
        if (i % 8 != 7 && px[i + 1] != 1) px[++i] = black;
    }
    return px;
}

TEST_F(FontTest, DefaultPaletteGivesWhiteTextWithBlackShadow) {
    const uint8_t* px = fonts[0] + FNT_PIXELS;
    // Row 0 of A, .###.., on the default palette.
    const uint8_t row0[6] = {0, 15, 15, 15, 240, 0};
    for (int x = 0; x < 6; x++) EXPECT_EQ(px[65 * 48 + x], row0[x]) << x;
    EXPECT_EQ(last_c1, 15);
    std::vector<uint8_t> want = recoloured_model(15, 240);
    EXPECT_EQ(std::vector<uint8_t>(px, px + 12288), want);
}

TEST_F(FontTest, LoadingFillsSlotsInOrderUntilTheTableIsFull) {
    write_file("f.fnt", fnt_file({solid('A', 4, 5, 9)}));
    for (int i = 1; i <= 31; i++) ASSERT_EQ(load_fnt("f.fnt"), i);
    EXPECT_RUNTIME_ERROR(113, load_fnt("f.fnt"));
    EXPECT_EQ(load_fnt_silenced("f.fnt"), 0);
    call(B_UNLOAD_FNT, bi_unload_fnt, {7});
    EXPECT_EQ(fonts[7], nullptr);
    EXPECT_EQ(load_fnt("f.fnt"), 7) << "the lowest free slot is taken again";
}

TEST_F(FontTest, MetricsComeFromTheGlyphs) {
    // Widths 10, a space without a glyph: mean 10, space 5. The tallest
    // reach is 7 + 2 (a glyph 2 rows down).
    Bytes pal = gfx::ramp_palette(3);
    write_file("m.fnt", fnt_file({solid('A', 10, 7, 4), solid('B', 10, 7, 4, 2), solid('C', 10, 3, 4, -2)}, pal));
    int32_t n = load_fnt("m.fnt");
    ASSERT_EQ(n, 1);
    EXPECT_EQ(f_i[n].average_width, 10);
    EXPECT_EQ(f_i[n].space_width, 5);
    EXPECT_EQ(f_i[n].line_height, 9);
    EXPECT_EQ(f_i[n].reserved, 0);
    EXPECT_EQ(f_i[n].palette_crc, palette_crc(pal.data()));
    EXPECT_EQ(f_i[n].adapted_crc, f_i[n].palette_crc);
    EXPECT_EQ(f_i[n].file_length, int32_t(read_file("m.fnt").size()));
    EXPECT_STREQ(f_i[n].file_name, "m.fnt");
    EXPECT_EQ(font_top[n], -2);

    // Two letters and a space: 10 + 5 + 10.
    int32_t code = write_in_map(n, "A B", 0);
    const uint8_t* r = graph_find(0, code);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(graph_width(r), 25);
    EXPECT_EQ(graph_height(r), 9);
}

TEST_F(FontTest, AFontWithoutWidthsKeepsTheGameRunning) {
    write_file("z.fnt", fnt_file({FntGlyph{'A', 0, 6, 0, {}}}));
    int32_t n = load_fnt("z.fnt");
    ASSERT_EQ(n, 1);
    EXPECT_EQ(f_i[n].average_width, 6);
    EXPECT_EQ(f_i[n].space_width, 3);
    EXPECT_EQ(f_i[n].line_height, 6);
    const uint8_t* r = graph_find(0, write_in_map(n, "AAA", 0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(graph_width(r), 9);
}

TEST_F(FontTest, MissingFileIsError114) {
    EXPECT_RUNTIME_ERROR(114, load_fnt("nothing.fnt"));
    EXPECT_EQ(load_fnt_silenced("nothing.fnt"), 0);
}

TEST_F(FontTest, NoMemoryForTheFileBufferIsError118) {
    // A sparse file far larger than the machine's memory: its buffer cannot
    // be had, and nothing is loaded.
    write_file("huge.fnt", fnt_file({solid('A', 4, 5, 9)}));
    ASSERT_EQ(truncate("huge.fnt", off_t(1) << 42), 0);
    EXPECT_RUNTIME_ERROR(118, load_fnt("huge.fnt"));
    EXPECT_EQ(load_fnt_silenced("huge.fnt"), 0);
    EXPECT_EQ(fonts[1], nullptr);
}

TEST_F(FontTest, DamagedFilesAreRefusedWithError115) {
    const Bytes good = fnt_file({solid('A', 4, 5, 9), solid('B', 3, 3, 8)});
    const int32_t a_offset = int32_t(FNT_PIXELS);
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"empty", [](Bytes& f) { f.clear(); }},
        {"shorter than the magic", [](Bytes& f) { f.resize(5); }},
        {"wrong magic", [](Bytes& f) { f[3] = 'X'; }},
        {"shorter than the glyph table", [](Bytes& f) { f.resize(FNT_PIXELS - 1); }},
        {"pixels cut short", [](Bytes& f) { f.resize(f.size() - 1); }},
        {"offset past the end", [&](Bytes& f) { fnttest::set_glyph(f, 'A', 4, 5, 0, int32_t(f.size())); }},
        {"negative offset", [](Bytes& f) { fnttest::set_glyph(f, 'A', 4, 5, 0, -4); }},
        {"offset + size wraps", [](Bytes& f) { fnttest::set_glyph(f, 'A', 4, 5, 0, INT32_MAX - 2); }},
        {"negative width", [&](Bytes& f) { fnttest::set_glyph(f, 'A', -4, 5, 0, a_offset); }},
        {"negative height", [&](Bytes& f) { fnttest::set_glyph(f, 'A', 4, -5, 0, a_offset); }},
        {"width over 255", [&](Bytes& f) { fnttest::set_glyph(f, 'A', 256, 1, 0, a_offset); }},
        {"huge height", [&](Bytes& f) { fnttest::set_glyph(f, 'A', 1, 1 << 30, 0, a_offset); }},
        {"huge y_offset", [&](Bytes& f) { fnttest::set_glyph(f, 'A', 4, 5, INT32_MAX, a_offset); }},
        {"huge negative y_offset", [&](Bytes& f) { fnttest::set_glyph(f, 'A', 4, 5, INT32_MIN, a_offset); }},
    };
    for (const Case& c : cases) {
        Bytes f = good;
        c.damage(f);
        write_file("bad.fnt", f);
        EXPECT_EQ(load_fnt_silenced("bad.fnt"), 0) << c.what;
        EXPECT_EQ(fonts[1], nullptr) << c.what << ": the slot stays free";
        EXPECT_NE(check_fnt(f.data(), f.size()), FntCheck::ok) << c.what;
    }
    EXPECT_RUNTIME_ERROR(115, load_fnt("bad.fnt"));
    // Sizes of width-0 glyphs are not pixels: nothing to check there.
    Bytes f = good;
    fnttest::set_glyph(f, 'C', 0, 9, 0, -1000);
    EXPECT_EQ(check_fnt(f.data(), f.size()), FntCheck::ok);
}

TEST_F(FontTest, UnloadIgnoresFontZeroAndOutOfRange) {
    uint8_t* system = fonts[0];
    for (int32_t n : {0, -1, 32, 5}) EXPECT_EQ(call(B_UNLOAD_FNT, bi_unload_fnt, {n}), n);
    EXPECT_EQ(fonts[0], system);
}

TEST_F(FontTest, WriteInMapRendersTheSystemFont) {
    int32_t code = write_in_map(0, "AB", 4);
    const uint8_t* r = graph_find(0, code);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(graph_width(r), 12);
    ASSERT_EQ(graph_height(r), 8);
    ASSERT_EQ(graph_point_count(r), 1);
    EXPECT_EQ(graph_point_x(r, 0), 6);
    EXPECT_EQ(graph_point_y(r, 0), 4);
    const uint8_t* px = graph_pixels(r);
    const uint8_t* font = fonts[0] + FNT_PIXELS;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 12; x++) {
            int c = x < 6 ? 'A' : 'B';
            ASSERT_EQ(px[y * 12 + x], font[c * 48 + y * 6 + x % 6]) << x << "," << y;
        }
}

TEST_F(FontTest, WriteInMapCentreFollowsTheAlignment) {
    // "ABCDE" is 30 x 8: halves 15 and 4, last pixels 29 and 7.
    const int32_t want[9][2] = {{0, 0}, {15, 0}, {29, 0}, {0, 4}, {15, 4}, {29, 4}, {0, 7}, {15, 7}, {29, 7}};
    for (int a = 0; a < 9; a++) {
        const uint8_t* r = graph_find(0, write_in_map(0, "ABCDE", a));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(graph_point_x(r, 0), want[a][0]) << a;
        EXPECT_EQ(graph_point_y(r, 0), want[a][1]) << a;
    }
    const uint8_t* empty = graph_find(0, write_in_map(0, "", 0));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(graph_width(empty), 0);
    EXPECT_EQ(graph_height(empty), 8);
}

TEST_F(FontTest, WriteInMapErrors) {
    EXPECT_RUNTIME_ERROR(116, write_in_map(5, "A", 0));
    EXPECT_RUNTIME_ERROR(116, write_in_map(32, "A", 0));
    EXPECT_RUNTIME_ERROR(117, write_in_map(0, "A", 9));
    EXPECT_RUNTIME_ERROR(117, write_in_map(0, "A", -1));
    EXPECT_EQ(call_silenced(B_WRITE_IN_MAP, bi_write_in_map, {-1, name("A"), 0}), 0);
    EXPECT_EQ(call_silenced(B_WRITE_IN_MAP, bi_write_in_map, {0, name("A"), 9}), 0);
}

TEST_F(FontTest, WriteInMapCutsRowsAboveTheLine) {
    // 'B' reaches 2 rows above the line: those rows have no place in the
    // map and must not be written before it; the rest lands at row 0.
    FntGlyph b{'B', 2, 4, -2, {1, 2, 3, 4, 5, 6, 7, 8}};
    write_file("up.fnt", fnt_file({solid('A', 2, 3, 9), b}));
    int32_t n = load_fnt("up.fnt");
    ASSERT_EQ(n, 1);
    const uint8_t* r = graph_find(0, write_in_map(n, "AB", 0));
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(graph_width(r), 4);
    ASSERT_EQ(graph_height(r), 3);
    const uint8_t* px = graph_pixels(r);
    const uint8_t want[12] = {0, 9, 5, 6, 9, 9, 7, 8, 9, 9, 0, 0};
    EXPECT_EQ(Bytes(px, px + 12), Bytes(want, want + 12));
}

TEST_F(FontTest, ForcedPaletteRemapsLoadedFontsAndBringsThemBack) {
    // The font's colour 5 is pure red; the game's palette has red at 250.
    // (The palette checksum only sees the last 32 bytes, so the colours
    // that change between palettes are taken from the end.)
    Bytes font_pal(768, 0);
    font_pal[15] = 63;
    write_file("red.fnt", fnt_file({solid('A', 3, 2, 5)}, font_pal));
    Bytes game = gfx::ramp_palette(1);
    game[3 * 250] = 63, game[3 * 250 + 1] = 0, game[3 * 250 + 2] = 0;
    std::memcpy(paleta, game.data(), 768);
    nueva_paleta();
    adaptar_paleta = 1;
    int32_t n = load_fnt("red.fnt");
    ASSERT_EQ(n, 1);
    const Glyph& a = glyph_table(fonts[n])['A'];
    const uint8_t* px = fonts[n] + a.offset;
    EXPECT_EQ(px[0], 0) << "colour 0 stays transparent";
    EXPECT_EQ(px[1], 250);
    EXPECT_EQ(f_i[n].adapted_crc, palcrc);

    // Another palette: the font is read again and remapped from its own
    // colours (250 alone would now mean something else).
    game[3 * 250] = 0;
    game[3 * 252] = 63, game[3 * 252 + 1] = 0, game[3 * 252 + 2] = 0;
    std::memcpy(paleta, game.data(), 768);
    nueva_paleta();
    checkpal_font(n);
    EXPECT_EQ(px[1], 252);
    EXPECT_EQ(f_i[n].adapted_crc, palcrc);

    // A file that changed its glyph table on disk is not taken.
    Bytes other = fnt_file({solid('A', 2, 3, 5)}, font_pal);
    other.resize(read_file("red.fnt").size(), 0);
    write_file("red.fnt", other);
    game[3 * 252] = 0;
    game[3 * 254] = 63, game[3 * 254 + 1] = 0, game[3 * 254 + 2] = 0;
    std::memcpy(paleta, game.data(), 768);
    nueva_paleta();
    checkpal_font(n);
    EXPECT_EQ(glyph_table(fonts[n])['A'].width, 3);
    EXPECT_EQ(px[1], 252) << "the font keeps its pixels";
}

}  // namespace
