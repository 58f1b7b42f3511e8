// The text layer in process: write, write_int, move_text and delete_text
// on the text table, and pinta_textos drawing into the screen buffer,
// checked pixel by pixel against a model that places each glyph by the
// alignment rule and cuts it at the screen's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/colour_tables.h"
#include "graphics/fonts.h"
#include "graphics/palette.h"
#include "library/builtins.h"
#include "render/layers.h"
#include "render/texts.h"
#include "runtime/errors.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "tests/graphics/fnt_fixture.h"
#include "tests/runtime/expect_error.h"
#include "video/video.h"

namespace {

using namespace qor;
using fnttest::FntGlyph;

constexpr int32_t B_WRITE = 16, B_WRITE_INT = 17, B_DELETE_TEXT = 18, B_MOVE_TEXT = 19;
constexpr int32_t W = 320, H = 200;
constexpr int32_t TEXT_WORD = 400000, VAR_WORD = 399000;

int32_t call(int32_t number, void (*fn)(), std::initializer_list<int32_t> args) {
    v_function = number;
    int i = 1;
    for (int32_t a : args) pila[i++] = a;
    sp = 1;
    fn();
    return pila[1];
}
int32_t call_silenced(int32_t number, void (*fn)(), std::initializer_list<int32_t> args) {
    ignore_errors = 1;
    int32_t r = call(number, fn, args);
    ignore_errors = 0;
    return r;
}

// A game string; each call takes fresh words.
int32_t str(const std::string& s) {
    static int32_t next = TEXT_WORD;
    if (next > TEXT_WORD + 50000) next = TEXT_WORD;
    int32_t w = next;
    next += int32_t(s.size() / 4 + 2);
    std::memcpy(memb + int64_t(w) * 4, s.c_str(), s.size() + 1);
    return w;
}

int32_t write(int32_t font, int32_t x, int32_t y, int32_t align, const std::string& s) {
    return call(B_WRITE, bi_write, {font, x, y, align, str(s)});
}

class TextLayer : public ::testing::Test {
   protected:
    void SetUp() override {
        static bool once = allocate_memory(524288) && alloc_colour_tables();
        if (!once) std::abort();
        ignore_errors = 0;
        nomitidos = 0;
        adaptar_paleta = 0;  // fonts keep their own pixels
        vga_an = W;
        vga_al = H;
        ASSERT_TRUE(alloc_screen_buffers());
        clear_font_table();
        system_font();
        load_system_palette();
        nueva_paleta();
        clear_text_table();
    }
    void TearDown() override {
        text_strip_limit = 1 << 18;
        clear_text_table();
        clear_font_table();
    }

    // Puts an FNT image straight into font slot n, as load_fnt leaves it.
    static void install_font(int32_t n, const std::vector<FntGlyph>& glyphs) {
        fnttest::Bytes f = fnttest::fnt_file(glyphs);
        uint8_t* image = static_cast<uint8_t*>(std::calloc(f.size() + 16, 1));
        std::memcpy(image, f.data(), f.size());
        ASSERT_EQ(check_fnt(image, f.size()), FntCheck::ok);
        FontMetrics m = measure_font(image);
        f_i[n] = FontInfo{};
        f_i[n].average_width = m.average_width;
        f_i[n].space_width = m.space_width;
        f_i[n].line_height = m.line_height;
        f_i[n].file_length = int32_t(f.size());
        font_top[n] = m.top;
        fonts[n] = image;
        font_generation++;
    }

    // The screen after drawing the layer over a busy background.
    static std::vector<uint8_t> drawn() {
        fill_background();
        pinta_textos(0);
        return std::vector<uint8_t>(copia, copia + W * H);
    }
    static uint8_t background(int x, int y) { return uint8_t(100 + (x * 3 + y * 7) % 50); }
    static void fill_background() {
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) copia[y * W + x] = background(x, y);
    }
};

// The model: a screen of background with the texts placed by hand.
struct Model {
    std::vector<uint8_t> px = std::vector<uint8_t>(W * H);
    Model() {
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) px[y * W + x] = uint8_t(100 + (x * 3 + y * 7) % 50);
    }
    // Text s of font n with its box's top-left at (bx, by).
    void text(int32_t n, int64_t bx, int64_t by, const std::string& s) {
        const Glyph* gl = glyph_table(fonts[n]);
        int64_t pen = bx;
        for (unsigned char c : s) {
            const Glyph& g = gl[c];
            if (g.width == 0) {
                pen += f_i[n].space_width;
                continue;
            }
            for (int r = 0; r < g.height; r++)
                for (int k = 0; k < g.width; k++) {
                    int64_t x = pen + k, y = by + g.y_offset + r;
                    uint8_t v = fonts[n][g.offset + r * g.width + k];
                    if (v && x >= 0 && y >= 0 && x < W && y < H) px[y * W + x] = v;
                }
            pen += g.width;
        }
    }
};

std::string first_difference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
    for (int i = 0; i < W * H; i++)
        if (got[i] != want[i])
            return "pixel (" + std::to_string(i % W) + ", " + std::to_string(i / W) + ") is " +
                   std::to_string(got[i]) + ", expected " + std::to_string(want[i]);
    return "";
}

TEST_F(TextLayer, SlotsAreTakenReplacedAndFreed) {
    EXPECT_EQ(write(0, 160, 100, 4, "AB"), 1);
    EXPECT_EQ(write(0, 160, 100, 4, "CD"), 1) << "same position and alignment: replaced";
    EXPECT_EQ(write(0, 161, 100, 4, "CD"), 2);
    EXPECT_EQ(write(0, 160, 100, 5, "CD"), 3);
    EXPECT_EQ(call(B_DELETE_TEXT, bi_delete_text, {2}), 2);
    EXPECT_EQ(texto[2].font, nullptr);
    EXPECT_EQ(write(0, 0, 0, 0, "E"), 2) << "the freed slot is the first free one";
    EXPECT_EQ(call(B_MOVE_TEXT, bi_move_text, {2, 50, 60}), 2);
    EXPECT_EQ(texto[2].x, 50);
    EXPECT_EQ(texto[2].y, 60);
    EXPECT_EQ(call(B_DELETE_TEXT, bi_delete_text, {0}), 0);
    for (int j = 0; j < TEXT_SLOTS; j++) EXPECT_EQ(texto[j].font, nullptr) << j;
    EXPECT_FALSE(texts_in_use());
}

TEST_F(TextLayer, TableFullIsError118) {
    for (int i = 1; i <= 255; i++) ASSERT_EQ(write(0, i, 0, 0, "x"), i);
    EXPECT_RUNTIME_ERROR(118, write(0, 999, 0, 0, "x"));
    EXPECT_EQ(call_silenced(B_WRITE, bi_write, {0, 999, 0, 0, str("x")}), 0);
    EXPECT_EQ(texto[0].font, nullptr) << "slot 0 is never handed out";
    EXPECT_EQ(write(0, 7, 0, 0, "y"), 7) << "a text at a used position still replaces it";
}

TEST_F(TextLayer, BadFontAndAlignmentFallBack) {
    EXPECT_RUNTIME_ERROR(116, write(32, 0, 0, 0, "x"));
    EXPECT_RUNTIME_ERROR(116, write(3, 0, 0, 0, "x"));
    EXPECT_RUNTIME_ERROR(117, write(0, 0, 0, 9, "x"));
    int32_t t = call_silenced(B_WRITE, bi_write, {-1, 5, 6, 9, str("x")});
    ASSERT_EQ(t, 1);
    EXPECT_EQ(texto[t].font, fonts[0]);
    EXPECT_EQ(texto[t].alignment, 0);
    EXPECT_RUNTIME_ERROR(119, call(B_DELETE_TEXT, bi_delete_text, {256}));
    EXPECT_RUNTIME_ERROR(119, call(B_DELETE_TEXT, bi_delete_text, {-1}));
    EXPECT_RUNTIME_ERROR(119, call(B_MOVE_TEXT, bi_move_text, {0, 1, 1}));
    EXPECT_RUNTIME_ERROR(119, call(B_MOVE_TEXT, bi_move_text, {256, 1, 1}));
}

TEST_F(TextLayer, EveryAlignmentPlacesTheBox) {
    // "ABC" is 18 x 8 in the system font: halves 9 and 4.
    const int32_t left[3] = {0, -9, -18}, top[3] = {0, -4, -8};
    for (int a = 0; a < 9; a++) {
        clear_text_table();
        write(0, 100, 50, a, "ABC");
        Model m;
        m.text(0, 100 + left[a % 3], 50 + top[a / 3], "ABC");
        EXPECT_EQ(first_difference(drawn(), m.px), "") << "alignment " << a;
        EXPECT_EQ(texto[1].box_x, 100 + left[a % 3]);
        EXPECT_EQ(texto[1].box_y, 50 + top[a / 3]);
        EXPECT_EQ(texto[1].box_w, 18);
        EXPECT_EQ(texto[1].box_h, 8);
    }
}

TEST_F(TextLayer, CentredTextOfTheSystemFontIsWhiteWithShadow) {
    write(0, 160, 100, 4, "AB");
    std::vector<uint8_t> got = drawn();
    // Row 0 of A at (154, 96): .###.. in colour 15, shadow 240 after it.
    const uint8_t row0[6] = {0, 15, 15, 15, 240, 0};
    for (int x = 0; x < 6; x++) {
        uint8_t want = row0[x] ? row0[x] : background(154 + x, 96);
        EXPECT_EQ(got[96 * W + 154 + x], want) << x;
    }
}

TEST_F(TextLayer, TextsAreCutAtEveryEdge) {
    // A font with glyphs wider than 16 and narrow ones, so both copy paths
    // meet the edges.
    install_font(1, {fnttest::solid('A', 5, 6, 31), fnttest::solid('B', 20, 4, 32, 1), fnttest::solid('C', 3, 2, 33, 4)});
    struct Case {
        int32_t x, y, align;
    } cases[] = {{-10, 20, 0}, {-7, 20, 0}, {310, 20, 0}, {305, 194, 0}, {100, -3, 0}, {100, 197, 0},
                 {320, 200, 8}, {0, 0, 0},  {-40, -5, 0}, {318, -2, 0},  {160, 100, 4}};
    for (int64_t limit : {int64_t(1) << 18, int64_t(0)})
    for (const Case& c : cases) {
        text_strip_limit = limit;
        clear_text_table();
        call(B_WRITE, bi_write, {1, c.x, c.y, c.align, str("ABCA BA")});
        Model m;
        int32_t width = 0;
        for (char ch : std::string("ABCA BA")) width += ch == ' ' ? f_i[1].space_width : glyph_table(fonts[1])[int(ch)].width;
        int32_t h = f_i[1].line_height;
        int32_t bx = c.x - (c.align % 3 == 1 ? width >> 1 : c.align % 3 == 2 ? width : 0);
        int32_t by = c.y - (c.align / 3 == 1 ? h >> 1 : c.align / 3 == 2 ? h : 0);
        m.text(1, bx, by, "ABCA BA");
        // The first frame draws glyph by glyph; the next ones through the
        // text's kept picture (when it may be kept).
        for (int frame = 1; frame <= 3; frame++)
            EXPECT_EQ(first_difference(drawn(), m.px), "")
                << "at " << c.x << "," << c.y << " kept up to " << limit << ", frame " << frame;
        EXPECT_EQ(texto[1].box_x, bx) << "the box keeps its unclipped start";
    }
}

TEST_F(TextLayer, MissingGlyphsAdvanceByHalfTheMeanWidth) {
    // Widths 4 and 8: mean 6, space 3.
    install_font(1, {fnttest::solid('A', 4, 3, 40), fnttest::solid('B', 8, 3, 41)});
    EXPECT_EQ(f_i[1].space_width, 3);
    call(B_WRITE, bi_write, {1, 10, 10, 0, str("A?B")});
    Model m;
    m.text(1, 10, 10, "A");
    m.text(1, 17, 10, "B");
    EXPECT_EQ(first_difference(drawn(), m.px), "");
    EXPECT_EQ(texto[1].box_w, 15);
}

TEST_F(TextLayer, BoxesOffTheScreenDrawNothingAndRecordNoWidth) {
    for (int32_t y : {200, 250, -8, -100}) {
        clear_text_table();
        write(0, 10, y, 0, "AB");
        Model m;
        EXPECT_EQ(first_difference(drawn(), m.px), "") << y;
        EXPECT_EQ(texto[1].box_w, 0) << y;
    }
    clear_text_table();
    write(0, 320, 200, 8, "AB");
    drawn();
    EXPECT_EQ(texto[1].box_x, 308);
    EXPECT_EQ(texto[1].box_y, 192);
    EXPECT_EQ(texto[1].box_w, 12);
}

TEST_F(TextLayer, WriteIntReadsTheVariableEveryFrame) {
    const struct {
        int32_t v;
        const char* shown;
    } cases[] = {{-45, "-45"}, {0, "0"}, {2147483647, "2147483647"}, {INT32_MIN, "-2147483648"}};
    ASSERT_EQ(call(B_WRITE_INT, bi_write_int, {0, 5, 5, 0, VAR_WORD}), 1);
    for (const auto& c : cases) {
        mem[VAR_WORD] = c.v;
        Model m;
        m.text(0, 5, 5, c.shown);
        EXPECT_EQ(first_difference(drawn(), m.px), "") << c.shown;
        EXPECT_EQ(texto[1].box_w, 6 * int32_t(std::strlen(c.shown))) << c.shown;
        char buf[12];
        EXPECT_EQ(int_text(c.v, buf), int32_t(std::strlen(c.shown)));
        EXPECT_STREQ(buf, c.shown);
    }
}

TEST_F(TextLayer, AStringChangedByTheGameShowsAtOnce) {
    int32_t s = str("AAAA");
    call(B_WRITE, bi_write, {0, 0, 0, 0, s});
    drawn();
    std::memcpy(memb + int64_t(s) * 4, "BB", 3);
    Model m;
    m.text(0, 0, 0, "BB");
    EXPECT_EQ(first_difference(drawn(), m.px), "");
    EXPECT_EQ(texto[1].box_w, 12);
}

TEST_F(TextLayer, GlyphsAboveTheLineAreInTheDirtyBoxAndCut) {
    // 'B' starts 3 rows above the line; the box covers what it draws.
    install_font(1, {fnttest::solid('A', 4, 5, 50), fnttest::solid('B', 4, 6, 51, -3)});
    call(B_WRITE, bi_write, {1, 40, 30, 0, str("AB")});
    Model m;
    m.text(1, 40, 30, "AB");
    EXPECT_EQ(first_difference(drawn(), m.px), "");
    EXPECT_EQ(texto[1].box_y, 27);
    EXPECT_EQ(texto[1].box_h, 8);
    // At the top edge the rows above the screen are cut, not written
    // before the buffer.
    call(B_MOVE_TEXT, bi_move_text, {1, 40, 1});
    Model top;
    top.text(1, 40, 1, "AB");
    EXPECT_EQ(first_difference(drawn(), top.px), "");
}

TEST_F(TextLayer, UnloadedFontHidesItsTextsButKeepsTheSlot) {
    install_font(1, {fnttest::solid('A', 4, 5, 60)});
    call(B_WRITE, bi_write, {1, 10, 10, 0, str("AA")});
    std::free(fonts[1]);
    fonts[1] = nullptr;
    Model m;
    EXPECT_EQ(first_difference(drawn(), m.px), "");
    EXPECT_EQ(texto[1].box_w, 0);
    EXPECT_TRUE(texts_in_use());
}

TEST_F(TextLayer, StringRunningToTheEndOfMemoryStopsThere) {
    // No terminator before the game's memory ends: the text is what is there.
    int32_t last = int32_t(mem_limit) - 2;
    std::memset(memb + int64_t(last) * 4, 'A', 8);
    call(B_WRITE, bi_write, {0, 0, 0, 0, last});
    Model m;
    m.text(0, 0, 0, "AAAAAAAA");
    EXPECT_EQ(first_difference(drawn(), m.px), "");
    EXPECT_EQ(texto[1].box_w, 48);
    std::memset(memb + int64_t(last) * 4, 0, 8);
    // A value outside the game's memory shows nothing.
    call(B_WRITE, bi_write, {0, 0, 50, 0, -5});
    drawn();
    EXPECT_EQ(texto[2].box_w, 0);
}

TEST_F(TextLayer, LongTextsAreCutAtTheRightEdge) {
    // 2000 characters are kept as a picture; 6000 (288000 bytes) are not.
    for (size_t n : {2000, 6000}) {
        clear_text_table();
        std::string s(n, 'W');
        s[5] = 'a';
        write(0, -3, 190, 0, s);
        Model m;
        m.text(0, -3, 190, s);
        for (int frame = 1; frame <= 2; frame++) EXPECT_EQ(first_difference(drawn(), m.px), "") << n;
        EXPECT_EQ(texto[1].box_w, 6 * int32_t(n));
    }
}

TEST_F(TextLayer, KeptTextsFollowTheirCharactersAndFont) {
    // A text shown twice unchanged is kept as a picture; a change of the
    // string, of the slot's font or of the font's pixels (a new palette
    // recolours the system font) must show at the next frame all the same.
    // Each state is drawn three times: changed, then kept, then reused.
    auto frames = [] {
        drawn();
        drawn();
        return drawn();
    };
    install_font(1, {fnttest::solid('A', 4, 3, 70), fnttest::solid('B', 4, 3, 71)});
    int32_t s = str("ABBA");
    call(B_WRITE, bi_write, {1, 30, 40, 0, s});
    Model m0;
    m0.text(1, 30, 40, "ABBA");
    EXPECT_EQ(first_difference(frames(), m0.px), "");
    memb[int64_t(s) * 4] = 'B';
    Model m1;
    m1.text(1, 30, 40, "BBBA");
    EXPECT_EQ(first_difference(drawn(), m1.px), "") << "the frame of the change";
    EXPECT_EQ(first_difference(frames(), m1.px), "");
    call(B_WRITE, bi_write, {0, 30, 40, 0, s});
    Model m2;
    m2.text(0, 30, 40, "BBBA");
    EXPECT_EQ(first_difference(frames(), m2.px), "");
    // A second pure white nearer the end of the palette (where its
    // checksum sees it) takes over as the font's white.
    paleta[3 * 255] = paleta[3 * 255 + 1] = paleta[3 * 255 + 2] = 63;
    for (int i = 1; i < 255; i++)
        if (paleta[3 * i] == 63 && paleta[3 * i + 1] == 63 && paleta[3 * i + 2] == 63) paleta[3 * i] = 62;
    nueva_paleta();
    Model m3;
    m3.text(0, 30, 40, "BBBA");
    std::vector<uint8_t> got = drawn();
    EXPECT_EQ(first_difference(got, m3.px), "");
    EXPECT_NE(std::count(got.begin(), got.end(), uint8_t(255)), 0) << "the text shows the new white";
    EXPECT_EQ(first_difference(frames(), m3.px), "");
}

}  // namespace
