// Palette changes: single colours, rotation, checksum, adopting a file's
// palette, remapping pixels and recolouring a graph.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <random>

#include "graphics/graphic_store.h"
#include "library/builtins.h"
#include "tests/graphics/palette_support.h"

using namespace qor;
using namespace paltest;

namespace {

class PaletteBuiltins : public ::testing::Test {
   protected:
    // Every test starts from the start-up palette with a fresh image.
    void SetUp() override { reset_palette_state(); }
};

// Entry i of the current palette as its three bytes.
std::array<uint8_t, 3> colour(int i) { return {paleta[3 * i], paleta[3 * i + 1], paleta[3 * i + 2]}; }

Palette random_palette(uint32_t seed) {
    std::mt19937 rng(seed);
    // The seed fixes the palette, and each component lies in 0..63.
    return make_palette([&](int) { return std::array<int, 3>{int(rng() % 64), int(rng() % 64), int(rng() % 64)}; });
}

TEST_F(PaletteBuiltins, SetColorTakesMagnitudesToRange) {
    struct Row {
        int32_t c, r, g, b;
        int entry;
        std::array<uint8_t, 3> rgb;
    };
    // Each value is taken as its magnitude and reduced: the entry modulo 256, the components
    // modulo 64. For example, 300 gives entry 44, 70 gives 6 and -5 gives 5. INT_MIN gives entry
    // 0, and INT_MIN + 1 gives 63.
    const Row rows[] = {
        {300, 70, -5, 63, 44, {6, 5, 63}},
        {-3, 1, 2, 3, 3, {1, 2, 3}},
        {INT_MIN, 64, 127, INT_MIN + 1, 0, {0, 63, 63}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.c);
        reset_palette_state();
        Palette before(paleta, paleta + 768);
        // The built-in returns the colour number as passed, and only that entry changes.
        EXPECT_EQ(call_builtin(bi_set_color, {row.c, row.r, row.g, row.b}), row.c);
        EXPECT_EQ(colour(row.entry), row.rgb);
        for (int i = 0; i < 256; i++) {
            if (i == row.entry) continue;
            ASSERT_EQ(colour(i), (std::array<uint8_t, 3>{before[3 * i], before[3 * i + 1], before[3 * i + 2]}));
        }
        // A change requests a palette update by setting activar_paleta to 1.
        EXPECT_EQ(activar_paleta, 1);
    }
    activar_paleta = 2;
    call_builtin(bi_set_color, {1, 1, 1, 1});
    EXPECT_EQ(activar_paleta, 2) << "a pending count is left as it is";
}

TEST_F(PaletteBuiltins, RollPaletteRotatesTheRange) {
    struct Row {
        int32_t first, count, shift;
        int from, n;  // the range after normalisation
    };
    // First and count are taken as magnitudes. The count is cut at entry 256, so 250 with 10 gives
    // 6 entries. A count of 300 becomes 256.
    const Row rows[] = {
        {250, 10, 1, 250, 6},        // count cut at the end of the palette
        {0, 16, -1, 0, 16},          // negative shift
        {-10, 5, 7, 10, 5},          // |first|, shift beyond the count
        {100, -3, 1000000001, 100, 3},
        {0, 300, 1, 0, 256},
        {5, 10, INT_MIN, 5, 10},
        {7, 0, 3, 7, 0},             // nothing to rotate
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.first << "," << row.count << "," << row.shift);
        reset_palette_state();
        std::vector<std::array<uint8_t, 3>> expect(256);
        for (int i = 0; i < 256; i++) expect[i] = colour(i);
        if (row.n > 0) {
            // Colour first + j goes to first + ((j + shift) mod n): a right rotation.
            int right = int(((int64_t(row.shift) % row.n) + row.n) % row.n);
            // Putting element n - right first is a right rotation by right. With n = 6 and right =
            // 1, colour 255 moves to 250 and each of the others moves up one.
            std::rotate(expect.begin() + row.from, expect.begin() + row.from + (row.n - right) % row.n,
                        expect.begin() + row.from + row.n);
        }
        // The first argument comes back as passed, so -10 returns -10 even though the range starts
        // at 10.
        EXPECT_EQ(call_builtin(bi_roll_palette, {row.first, row.count, row.shift}), row.first);
        for (int i = 0; i < 256; i++) ASSERT_EQ(colour(i), expect[i]) << "colour " << i;
        EXPECT_EQ(activar_paleta, 1);
    }
}

TEST_F(PaletteBuiltins, RollPaletteExamples) {
    auto c255 = colour(255), c250 = colour(250);
    call_builtin(bi_roll_palette, {250, 10, 1});
    EXPECT_EQ(colour(250), c255);
    EXPECT_EQ(colour(251), c250);
    reset_palette_state();
    auto c0 = colour(0), c1 = colour(1);
    // A shift of -1 rotates left: colour 1 moves to 0 and colour 0 moves to 15.
    call_builtin(bi_roll_palette, {0, 16, -1});
    EXPECT_EQ(colour(0), c1);
    EXPECT_EQ(colour(15), c0);
}

TEST_F(PaletteBuiltins, ChecksumDependsOnTheLastThirtyOneBytesOnly) {
    // (s + b) * 2 over 768 bytes in 32 bits is the sum of b_i * 2^(768 - i)
    // modulo 2^32: bytes before index 737 are shifted out entirely.
    for (uint32_t seed = 1; seed <= 5; seed++) {
        Palette p = random_palette(seed);
        uint32_t expect = 0;
        // Byte 767 is shifted by 1 and byte 737 by 31. Byte 736 would need a shift of 32, which is
        // outside the 32 bits.
        for (int i = 737; i < 768; i++) expect += uint32_t(p[i]) << (768 - i);
        EXPECT_EQ(uint32_t(palette_crc(p.data())), expect);
        install(p);
        EXPECT_EQ(uint32_t(palcrc), expect) << "installing a palette records its checksum";
    }
}

TEST_F(PaletteBuiltins, AdoptingTheSamePaletteChangesNothing) {
    Palette same(paleta, paleta + 768);
    // The whole 256 x 256 transparency table is saved, so it can be shown to be left untouched.
    std::vector<uint8_t> ghost_before(ghost, ghost + 65536);
    // Adopting a palette equal to the current one only marks a palette as loaded. It starts no
    // fade and rebuilds no tables.
    adopt_file_palette(same.data());
    EXPECT_EQ(paleta_cargada, 1);
    EXPECT_EQ(hacer_fade, 0);
    EXPECT_EQ(dacout_r, 0);
    EXPECT_EQ(now_dacout_r, 0) << "no dip";
    EXPECT_EQ(mem[G_fading], 0);
    EXPECT_TRUE(std::equal(ghost_before.begin(), ghost_before.end(), ghost));
}

TEST_F(PaletteBuiltins, AdoptingAnotherPaletteDipsOneStepAndFadesBack) {
    Palette p = random_palette(7);
    const int old_lit = last_c1;
    // A different palette is copied in and the screen drops by 8 steps on each channel. The target
    // offsets are 0 at speed 8, so one frame brings it back.
    adopt_file_palette(p.data());
    EXPECT_TRUE(std::equal(p.begin(), p.end(), paleta));
    EXPECT_EQ(paleta_cargada, 1);
    EXPECT_EQ(now_dacout_r, 8);
    EXPECT_EQ(now_dacout_g, 8);
    EXPECT_EQ(now_dacout_b, 8);
    EXPECT_EQ(dacout_r, 0);
    EXPECT_EQ(dacout_speed, 8);
    EXPECT_EQ(hacer_fade, 0);
    EXPECT_EQ(mem[G_fading], 1);
    // Each output component is the new one minus 8, clamped at 0.
    for (int i = 0; i < 768; i++) ASSERT_EQ(dac[i], std::max(0, p[i] - 8));
    set_paleta();
    EXPECT_FALSE(fade_pending()) << "back to normal after one frame";
    // The colour tables and the font colour follow the new palette.
    EXPECT_EQ(last_c1, reference_find_color(p, 63, 63, 63, old_lit));
    // A few pairs of the transparency table, at index a * 256 + b, are checked against the
    // grid-rule reference.
    for (int a : {1, 17, 128, 255})
        for (int b : {0, 3, 99, 200}) EXPECT_EQ(ghost[a * 256 + b], reference_ghost(p, a, b)) << a << "," << b;
}

TEST_F(PaletteBuiltins, AScreenHeldDarkStaysDark) {
    struct Row {
        int32_t target[3];
        bool dips;
    };
    // With every offset at 63 or 64, the offsets stay as held and no fade starts. With one channel
    // at 62, the one-step dip happens and the target returns to 0.
    const Row rows[] = {{{64, 64, 64}, false}, {{63, 63, 63}, false}, {{63, 62, 63}, true}};
    for (const Row& row : rows) {
        reset_palette_state();
        dacout_r = now_dacout_r = row.target[0];
        dacout_g = now_dacout_g = row.target[1];
        dacout_b = now_dacout_b = row.target[2];
        Palette p = random_palette(9);
        adopt_file_palette(p.data());
        EXPECT_TRUE(std::equal(p.begin(), p.end(), paleta));
        if (row.dips) {
            EXPECT_EQ(dacout_g, 0) << "fades back to normal";
        } else {
            EXPECT_EQ(dacout_r, row.target[0]);
            EXPECT_EQ(dacout_g, row.target[1]);
            EXPECT_FALSE(fade_pending());
            EXPECT_EQ(mem[G_fading], 0);
        }
    }
}

TEST_F(PaletteBuiltins, AdaptarRemapsOnlyWhileAPaletteIsForced) {
    Palette foreign = random_palette(11);
    const std::vector<uint8_t> original = {0, 1, 2, 3, 100, 200, 255, 0, 42};
    std::vector<uint8_t> px = original;

    // With no palette forced, a foreign palette leaves the pixels alone, even without a table.
    adaptar(px.data(), int64_t(px.size()), foreign.data(), nullptr);
    EXPECT_EQ(px, original) << "not forced: left alone";

    adaptar_paleta = 1;
    Palette current(paleta, paleta + 768);
    adaptar(px.data(), int64_t(px.size()), current.data(), nullptr);
    EXPECT_EQ(px, original) << "same checksum as the current palette: left alone";

    // Forced and foreign: pixel 0 stays 0. Each other pixel becomes the nearest current colour to
    // its foreign colour, leaving out last_c1.
    adaptar(px.data(), int64_t(px.size()), foreign.data(), nullptr);
    for (size_t i = 0; i < px.size(); i++) {
        int p = original[i];
        int expect = p == 0 ? 0
                            : reference_find_color(current, foreign[3 * p], foreign[3 * p + 1],
                                                   foreign[3 * p + 2], last_c1);
        EXPECT_EQ(px[i], expect) << "pixel " << i;
    }

    uint8_t table[256];
    // The table reverses indices, so pixel 0 becomes 255 too; with a table, 0 is not kept.
    for (int i = 0; i < 256; i++) table[i] = uint8_t(255 - i);
    px = original;
    adaptar(px.data(), int64_t(px.size()), current.data(), table);
    for (size_t i = 0; i < px.size(); i++) EXPECT_EQ(px[i], 255 - original[i]) << "a given table is always applied";
}

// A 4 x 2 map of file 0 with pixels 0, 1, 2, 3 / 200, 201, 254, 255,
// freed with the object.
struct TestMap {
    // The third argument of alloc_map_record is passed as 0. add_map gives the code the record is
    // stored under.
    TestMap() {
        clear_graphics_tables();
        record = alloc_map_record(4, 2, 0);
        const uint8_t px[8] = {0, 1, 2, 3, 200, 201, 254, 255};
        std::copy(px, px + 8, graph_pixels(record));
        code = add_map(record);
    }
    ~TestMap() {
        // The table entry is cleared only when add_map gave a map code, before the record is
        // freed.
        if (code >= FIRST_MAP_CODE) g[0].code_table[code] = nullptr;
        free_map_record(record);
    }
    uint8_t* record;
    int32_t code;
};

TEST_F(PaletteBuiltins, ConvertPaletteTakesTheLowByteOfEachTableWord) {
    TestMap map;
    uint8_t* rec = map.record;
    const int32_t code = map.code;
    ASSERT_GE(code, 1000);
    const int32_t t = 3000;
    // The high part 0x7700 of each word must be dropped. For example, pixel 200 gives 1403, whose
    // low byte is 123, and pixel 0 becomes 3.
    for (int p = 0; p < 256; p++) mem[t + p] = 0x7700 + ((p * 7 + 3) & 255);
    EXPECT_EQ(call_builtin(bi_convert_palette, {0, code, t}), 0);
    const uint8_t px[8] = {0, 1, 2, 3, 200, 201, 254, 255};
    for (int i = 0; i < 8; i++) EXPECT_EQ(graph_pixels(rec)[i], (px[i] * 7 + 3) & 255) << i;
}

TEST_F(PaletteBuiltins, ConvertPaletteRejectsATableOutsideTheImage) {
    TestMap map;
    uint8_t* rec = map.record;
    const int32_t code = map.code;
    // Each of these table positions is rejected with error 136: imem_max - 255, 0 and -5.
    const int32_t outside[] = {imem_max - 255, 0, -5};
    for (int32_t t : outside) {
        // Error 136 is silenced again before each call.
        silence(136);
        EXPECT_EQ(call_builtin(bi_convert_palette, {0, code, t}), 0);
        EXPECT_EQ(graph_pixels(rec)[1], 1) << "graph left alone for table " << t;
    }
    EXPECT_RUNTIME_ERROR(136, call_builtin(bi_convert_palette, {0, code, imem_max - 200}));
    // The last table that fits: words imem_max - 256 .. imem_max.
    for (int p = 0; p < 256; p++) mem[imem_max - 256 + p] = 9;
    // This clears the silencing, so any error in the last call would end the test.
    nomitidos = 0;
    call_builtin(bi_convert_palette, {0, code, imem_max - 256});
    EXPECT_EQ(graph_pixels(rec)[1], 9);
}

TEST_F(PaletteBuiltins, ConvertPaletteLooksTheGraphUp) {
    clear_graphics_tables();
    // The graph is looked up first: after clearing, code 1500 is empty (121), and file 64 is out
    // of range (109).
    EXPECT_RUNTIME_ERROR(121, call_builtin(bi_convert_palette, {0, 1500, 3000}));
    EXPECT_RUNTIME_ERROR(109, call_builtin(bi_convert_palette, {64, 1, 3000}));
}

}  // namespace
