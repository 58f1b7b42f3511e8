// The nearest-colour search and the transparency table.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "library/builtins.h"
#include "tests/graphics/palette_support.h"

using namespace qor;
using namespace paltest;

namespace {

class ColourTables : public ::testing::Test {
   protected:
    void SetUp() override { reset_palette_state(); }
};

Palette system_palette() { return Palette(system_dac, system_dac + 768); }

// Palettes that reach every branch of the grid search: the default one,
// uniform noise, clusters (full cells), sparse colours (empty neighbours,
// whole-palette searches), a grey ramp and duplicates.
std::vector<std::pair<const char*, Palette>> palettes() {
    std::vector<std::pair<const char*, Palette>> out;
    out.push_back({"default", system_palette()});
    std::mt19937 rng(1234);
    out.push_back({"noise", make_palette([&](int) {
                       return std::array<int, 3>{int(rng() % 64), int(rng() % 64), int(rng() % 64)};
                   })});
    out.push_back({"clusters", make_palette([&](int i) {
                       int base = (i % 5) * 12;
                       return std::array<int, 3>{base + int(rng() % 4), 60 - base + int(rng() % 3), base / 2};
                   })});
    out.push_back({"sparse", make_palette([&](int i) {
                       // Only the eight corners of the colour cube.
                       return std::array<int, 3>{(i & 1) * 63, ((i >> 1) & 1) * 63, ((i >> 2) & 1) * 63};
                   })});
    out.push_back({"grey ramp", make_palette([](int i) { return std::array<int, 3>{i / 4, i / 4, i / 4}; })});
    out.push_back({"few distinct", make_palette([&](int i) {
                       int k = i % 3;
                       return std::array<int, 3>{k * 30, 63 - k * 20, (k * 17) % 64};
                   })});
    return out;
}

TEST_F(ColourTables, FindColorOnTheDefaultPalette) {
    // Before the first font recolouring the lit colour is 1.
    last_c1 = 1;
    EXPECT_EQ(find_color(0, 0, 0), 240) << "colour 0 is never returned";
    EXPECT_EQ(find_col, 240);
    EXPECT_EQ(find_color(63, 63, 63), 15);
    // Installing the palette makes 15 the lit colour, which is then skipped.
    nueva_paleta();
    EXPECT_EQ(last_c1, 15);
    int other = find_color(63, 63, 63);
    EXPECT_NE(other, 15);
    EXPECT_EQ(other, reference_find_color(system_palette(), 63, 63, 63, 15));
}

TEST_F(ColourTables, FindColorMatchesAnExhaustiveSearch) {
    std::mt19937 rng(99);
    for (auto& [name, pal] : palettes()) {
        SCOPED_TRACE(name);
        install(pal);
        for (int k = 0; k < 400; k++) {
            int r = int(rng() % 64), g = int(rng() % 64), b = int(rng() % 64);
            ASSERT_EQ(find_color(r, g, b), reference_find_color(pal, r, g, b, last_c1)) << r << "," << g << "," << b;
        }
    }
}

TEST_F(ColourTables, FindColorBuiltinTakesMagnitudesToSixBits) {
    const std::array<int32_t, 3> args[] = {{-63, 64, 127}, {100, -200, 5}, {INT32_MIN, 63, -1}};
    for (auto& a : args) {
        int r = int(std::abs(int64_t(a[0])) & 63), g = int(std::abs(int64_t(a[1])) & 63),
            b = int(std::abs(int64_t(a[2])) & 63);
        EXPECT_EQ(call_builtin(bi_find_color, {a[0], a[1], a[2]}), reference_find_color(system_palette(), r, g, b, last_c1));
    }
}

TEST_F(ColourTables, TiesGoToTheLowestIndexInFindColorAndTheHighestInTheGrid) {
    // Colours 10 and 11 lie one step either side of the mix of the two,
    // (20, 20, 21), in the same grid cell; everything else is far away.
    Palette p = make_palette([](int) { return std::array<int, 3>{0, 63, 0}; });
    p[30] = 20, p[31] = 20, p[32] = 20;
    p[33] = 20, p[34] = 20, p[35] = 22;
    p[600] = p[601] = p[602] = 63;  // colour 200, the font's white, stays out of the way
    install(p);
    ASSERT_EQ(last_c1, 200);
    EXPECT_EQ(find_color(20, 20, 21), 10);
    EXPECT_EQ(ghost[10 * 256 + 11], 11);
    EXPECT_EQ(ghost[11 * 256 + 10], 11);
}

TEST_F(ColourTables, EmptyNeighbourhoodSearchesTheWholePalette) {
    // The mix of black and white lands in an empty region; colour 0, black
    // like most entries, is the nearest and the lowest index.
    Palette p = make_palette([](int) { return std::array<int, 3>{0, 0, 0}; });
    p[3] = p[4] = p[5] = 63;
    install(p);
    EXPECT_EQ(ghost[1 * 256 + 2], 0);
    EXPECT_EQ(ghost[2 * 256 + 1], 0);
}

TEST_F(ColourTables, GhostFollowsTheGridRuleForEveryPair) {
    for (auto& [name, pal] : palettes()) {
        SCOPED_TRACE(name);
        install(pal);
        GhostReference reference(pal);
        for (int a = 1; a < 256; a++)
            for (int b = 0; b < a; b++) {
                int expect = reference(a, b);
                ASSERT_EQ(ghost[a * 256 + b], expect) << a << "," << b;
                ASSERT_EQ(ghost[b * 256 + a], b == 0 ? a : expect) << b << "," << a;
            }
        for (int s = 0; s < 256; s++) {
            ASSERT_EQ(ghost[s * 257], s) << "diagonal";
            ASSERT_EQ(ghost[s], s) << "row 0 leaves the screen as it is";
        }
    }
}

TEST_F(ColourTables, ComponentsAboveRangeAreTakenAsSixtyThree) {
    // Colour 5 reads (200, 0, 0) from a damaged file: it counts as (63, 0, 0).
    Palette p = make_palette([](int i) { return std::array<int, 3>{i / 8, 32, 32}; });
    p[15] = 200, p[16] = 0, p[17] = 0;
    p[18] = 60, p[19] = 0, p[20] = 0;
    install(p);
    EXPECT_EQ(paleta[15], 200) << "the game palette keeps what the file said";
    EXPECT_EQ(find_color(63, 0, 0), 5);
    Palette wild = make_palette([](int i) { return std::array<int, 3>{255 - i, i, 128}; });
    for (const Palette* pal : {&p, &wild}) {
        install(*pal);
        GhostReference reference(*pal);
        for (int a = 1; a < 256; a++)
            for (int b = 0; b < a; b++) ASSERT_EQ(ghost[a * 256 + b], reference(a, b)) << a << "," << b;
    }
}

TEST_F(ColourTables, ColourChangesWithoutInstallingKeepTheOldMixes) {
    std::vector<uint8_t> before(ghost, ghost + 65536);
    call_builtin(bi_set_color, {7, 63, 0, 0});
    call_builtin(bi_roll_palette, {0, 256, 3});
    EXPECT_TRUE(std::equal(before.begin(), before.end(), ghost));
}

}  // namespace
