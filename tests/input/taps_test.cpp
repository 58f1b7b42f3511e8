// Taps: a key or mouse button pressed and released before the game could
// see it is held for exactly one frame; keys held longer are untouched.
// The tests play the frame cycle's part by hand: the pumps of a frame's
// start, then `settle_taps` as its processes are about to run (where the
// test looks, as a game would), then the frame end's pump.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "input/input.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "runtime/opcodes.h"
#include "tests/runtime/machine.h"

using namespace qor;
using namespace qortest;

namespace {

class Taps : public ::testing::Test {
   protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        Code c;
        c.entry("main", 1, 0).label("loop").op(OP_FRAME).op_to(OP_JMP, "loop");
        load_machine(c);
        kbdInit();  // the key table, filled at start-up by the loader
        // Nothing left over from earlier tests: no event, nothing held or waiting.
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
        }
        settle_taps();
        settle_taps();
        std::memset(kbdFLAGS, 0, sizeof kbdFLAGS);
        mem[G_modifier_keys] = 0;
        for (int b = 1; b <= 3; b++) mem[G_mouse + 8 + b] = 0;
    }
    static void key(SDLKey sym, bool down, int mod = 0) {
        SDL_Event ev{};
        ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        ev.key.keysym.sym = sym;
        ev.key.keysym.mod = SDLMod(mod);
        SDL_PushEvent(&ev);
    }
    static void tap(SDLKey sym, int mod = 0) {
        key(sym, true, mod);
        key(sym, false, mod);
    }
    static void button(int b, bool down) {
        SDL_Event ev{};
        ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        ev.button.button = Uint8(b);
        SDL_PushEvent(&ev);
    }
    // A frame's start: its pump, then its processes are about to run.
    static void frame_start() {
        tecla();
        settle_taps();
    }
    // The frame end's pump, after the processes ran.
    static void frame_end() { tecla(); }
    // kbdFLAGS[code] as the game sees it over the next `frames` frames,
    // with nothing new pressed.
    static std::vector<int> seen(int code, int frames) {
        std::vector<int> out;
        for (int i = 0; i < frames; i++) {
            frame_start();
            out.push_back(kbdFLAGS[code]);
            frame_end();
        }
        return out;
    }
};

constexpr int KEY_A = 30, KEY_B = 48, KEY_P = 25, CTRL = 29, ALT = 56, LSHIFT = 42;

TEST_F(Taps, ATapInOnePumpIsHeldForExactlyOneFrame) {
    tap(SDLK_a);
    EXPECT_EQ(seen(KEY_A, 3), (std::vector<int>{1, 0, 0}));
    // Two taps before the game looks are one press.
    tap(SDLK_a);
    tap(SDLK_a);
    EXPECT_EQ(seen(KEY_A, 3), (std::vector<int>{1, 0, 0}));
}

TEST_F(Taps, ATapAfterTheProcessesRanIsSeenInTheNextFrame) {
    frame_start();
    ASSERT_EQ(kbdFLAGS[KEY_A], 0);
    tap(SDLK_a);
    frame_end();
    EXPECT_EQ(seen(KEY_A, 3), (std::vector<int>{1, 0, 0}));
    // Pressed at a frame's end, released in the next frame's start pump:
    // the game has not seen it yet either.
    key(SDLK_a, true);
    frame_end();
    key(SDLK_a, false);
    EXPECT_EQ(seen(KEY_A, 3), (std::vector<int>{1, 0, 0}));
}

TEST_F(Taps, KeysHeldLongerAreReleasedAtOnce) {
    key(SDLK_b, true);
    EXPECT_EQ(seen(KEY_B, 2), (std::vector<int>{1, 1}));
    // Key repeat sends more presses of a held key: none of them delays the
    // release.
    key(SDLK_b, true);
    key(SDLK_b, false);
    EXPECT_EQ(seen(KEY_B, 1), (std::vector<int>{0}));
}

TEST_F(Taps, ModifiersOfATappedChordStayForTheFrame) {
    // Control+Alt+P pressed and released in one pump, as a quick chord.
    key(SDLK_LCTRL, true, KMOD_LCTRL);
    key(SDLK_LALT, true, KMOD_LCTRL | KMOD_LALT);
    key(SDLK_p, true, KMOD_LCTRL | KMOD_LALT);
    key(SDLK_p, false, KMOD_LCTRL | KMOD_LALT);
    key(SDLK_LALT, false, KMOD_LCTRL);
    key(SDLK_LCTRL, false, 0);
    frame_start();
    EXPECT_EQ(mem[G_modifier_keys], 4 | 8);
    EXPECT_TRUE(kbdFLAGS[CTRL] && kbdFLAGS[ALT] && kbdFLAGS[KEY_P]);
    frame_end();
    frame_start();
    EXPECT_EQ(mem[G_modifier_keys], 0);
    EXPECT_FALSE(kbdFLAGS[CTRL] || kbdFLAGS[ALT] || kbdFLAGS[KEY_P]);
}

TEST_F(Taps, ALateReleaseTakesOnlyItsOwnModifier) {
    // Shift held over frames; Alt tapped; then, before the game saw the
    // tap, a key-up whose mask no longer has Alt.
    key(SDLK_LSHIFT, true, KMOD_LSHIFT);
    key(SDLK_b, true, KMOD_LSHIFT);
    frame_start();
    frame_end();
    key(SDLK_LALT, true, KMOD_LSHIFT);
    key(SDLK_LALT, false, KMOD_LSHIFT);  // SDL's mask after the release
    key(SDLK_b, false, KMOD_LSHIFT);
    frame_start();
    EXPECT_EQ(mem[G_modifier_keys], 2 | 8) << "Alt is still held as far as the game knows";
    EXPECT_EQ(kbdFLAGS[KEY_B], 0) << "b was held over frames: released at once";
    frame_end();
    // Control pressed in the next frame's pump must survive Alt's late
    // release, whose mask is older than that press.
    key(SDLK_LCTRL, true, KMOD_LSHIFT | KMOD_LCTRL);
    frame_start();
    EXPECT_EQ(mem[G_modifier_keys], 2 | 4);
    EXPECT_EQ(kbdFLAGS[ALT], 0);
    EXPECT_EQ(kbdFLAGS[LSHIFT], 1);
}

TEST_F(Taps, MouseButtonsClickedWithinAFrameAreHeldForIt) {
    button(1, true);
    button(1, false);
    button(3, true);
    frame_start();
    EXPECT_EQ(mem[G_mouse + 9], 1);
    EXPECT_EQ(mem[G_mouse + 11], 1);
    button(3, false);
    frame_end();
    frame_start();
    EXPECT_EQ(mem[G_mouse + 9], 0);
    EXPECT_EQ(mem[G_mouse + 11], 0) << "held over a frame: released at once";
    // The wheel is no button of the record.
    button(4, true);
    button(4, false);
    frame_start();
    for (int w = 9; w <= 11; w++) EXPECT_EQ(mem[G_mouse + w], 0);
}

TEST_F(Taps, AHotKeyAnsweredIsReleasedAtOnce) {
    tap(SDLK_p);
    frame_start();
    ASSERT_EQ(kbdFLAGS[KEY_P], 1);
    release_now(KEY_P);
    EXPECT_EQ(kbdFLAGS[KEY_P], 0);
    frame_end();
    EXPECT_EQ(seen(KEY_P, 1), (std::vector<int>{0}));
}

}  // namespace
