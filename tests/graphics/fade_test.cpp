// Fades: targets from percentages, steps per frame, and the palette shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "library/builtins.h"
#include "tests/graphics/palette_support.h"

using namespace qor;
using namespace paltest;

namespace {

// Frames the composition would spend on the fade: one set_paleta each
// while the offsets differ from the target (capped, for fades that never end).
int frames_to_settle(int cap = 1000) {
    int frames = 0;
    while (fade_pending() && frames < cap) {
        set_paleta();
        frames++;
    }
    return frames;
}

void set_offsets(int32_t now) { now_dacout_r = now_dacout_g = now_dacout_b = now; }

// The shown colour of a palette byte under offset o: clamp(p - o, 0, 63).
uint8_t shown(uint8_t p, int o) { return uint8_t(std::clamp(int(p) - o, 0, 63)); }

class Fade : public ::testing::Test {
   protected:
    void SetUp() override { reset_palette_state(); }
};

struct FadeCase {
    const char* what;
    int32_t start;                // current offset in every component
    int32_t r, g, b, speed;       // fade arguments
    int32_t tr, tg, tb;           // expected targets
    int frames;                   // frames until the target is reached
};

TEST_F(Fade, TargetsFramesAndShownPalette) {
    const FadeCase cases[] = {
        {"normal from black", 64, 100, 100, 100, 8, 0, 0, 0, 8},
        {"white in one frame", 0, 200, 200, 200, 64, -64, -64, -64, 1},
        {"150 % brightens by 32", 0, 150, 150, 150, 8, -32, -32, -32, 4},
        {"mixed percentages", 0, 50, 0, 100, 4, 32, 64, 0, 16},
        {"percentages clamped to 0..200", 0, -5, 300, 100, 8, 64, -64, 0, 8},
        {"negative speed uses its size", 64, 100, 100, 100, -16, 0, 0, 0, 4},
        {"speed taken to 16 bits", 64, 100, 100, 100, 65536 + 32, 0, 0, 0, 2},
        {"odd step stops at the target", 64, 0, 100, 0, 5, 64, 0, 64, 13},
    };
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(c.what);
        reset_palette_state();
        set_offsets(c.start);
        EXPECT_EQ(call_builtin(bi_fade, {c.r, c.g, c.b, c.speed}), 0);
        EXPECT_EQ(dacout_r, c.tr);
        EXPECT_EQ(dacout_g, c.tg);
        EXPECT_EQ(dacout_b, c.tb);
        EXPECT_EQ(dacout_speed, c.speed) << "the speed is stored as given";
        EXPECT_EQ(mem[G_fading], 1);
        EXPECT_EQ(frames_to_settle(), c.frames);
        const int target[3] = {c.tr, c.tg, c.tb};
        for (int i = 0; i < 768; i++)
            ASSERT_EQ(dac[i], shown(paleta[i], target[i % 3])) << "byte " << i;
    }
}

TEST_F(Fade, IntermediateFramesMoveOneStepEach) {
    set_offsets(64);
    call_builtin(bi_fade, {100, 100, 100, 8});
    for (int frame = 1; frame <= 8; frame++) {
        set_paleta();
        EXPECT_EQ(now_dacout_r, 64 - 8 * frame);
        EXPECT_EQ(dac[15 * 3], shown(63, 64 - 8 * frame)) << "white at frame " << frame;
    }
    EXPECT_FALSE(fade_pending());
}

// Speeds whose magnitude has no low 16 bits: the most negative speed
// included, whose magnitude does not fit an int.
TEST_F(Fade, SpeedZeroNeverCompletes) {
    for (int32_t speed : {0, 65536, -65536, INT32_MIN}) {
        SCOPED_TRACE(speed);
        reset_palette_state();
        set_offsets(0);
        call_builtin(bi_fade, {0, 0, 0, speed});
        EXPECT_EQ(frames_to_settle(500), 500);
        EXPECT_EQ(now_dacout_r, 0);
        EXPECT_TRUE(fade_pending());
    }
}

TEST_F(Fade, FadingIsRaisedOnlyWhenATargetDiffers) {
    call_builtin(bi_fade, {100, 100, 100, 8});  // already there
    EXPECT_EQ(mem[G_fading], 0);
    call_builtin(bi_fade, {100, 99, 100, 8});
    EXPECT_EQ(mem[G_fading], 1);
}

TEST_F(Fade, FadeOnAndFadeOff) {
    EXPECT_EQ(call_builtin(bi_fade_off, {}), 0);
    EXPECT_EQ(dacout_r, 64);
    EXPECT_EQ(dacout_g, 64);
    EXPECT_EQ(dacout_b, 64);
    EXPECT_EQ(dacout_speed, 8);
    EXPECT_EQ(mem[G_fading], 1);
    EXPECT_EQ(frames_to_settle(), 8);
    EXPECT_TRUE(std::all_of(dac, dac + 768, [](uint8_t v) { return v == 0; }));

    mem[G_fading] = 0;
    call_builtin(bi_fade_off, {});
    EXPECT_EQ(mem[G_fading], 0) << "already black: nothing to fade";

    dacout_speed = 3;
    EXPECT_EQ(call_builtin(bi_fade_on, {}), 0);
    EXPECT_EQ(dacout_r, 0);
    EXPECT_EQ(dacout_speed, 8);
    EXPECT_EQ(mem[G_fading], 1);
    EXPECT_EQ(frames_to_settle(), 8);
    EXPECT_TRUE(std::equal(dac, dac + 768, paleta));

    mem[G_fading] = 0;
    call_builtin(bi_fade_on, {});
    EXPECT_EQ(mem[G_fading], 0) << "already normal: nothing to fade";
}

TEST_F(Fade, ShownPaletteClampsComponentsAboveRange) {
    // Components above 63 stay in the game palette; only the shown one is clamped.
    paleta[30] = 200;
    paleta[31] = 64;
    set_paleta();
    EXPECT_EQ(paleta[30], 200);
    EXPECT_EQ(dac[30], 63);
    EXPECT_EQ(dac[31], 63);
    set_offsets(-40);
    dacout_r = dacout_g = dacout_b = -40;
    set_paleta();
    EXPECT_EQ(dac[0], 40) << "black under a -40 offset";
    EXPECT_EQ(dac[3 * 15], 63);
}

}  // namespace
