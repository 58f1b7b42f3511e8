// The scaled window on SDL's dummy driver: QORVANE_SCALE enlarges the
// window while the game keeps its own 8-bit screen; the palette, the
// start-up image and full screen go through the scale; window positions
// map back to the game's pixels.
#include <cstdlib>
#include <cstring>

#include "graphics/palette.h"
#include "input/input.h"
#include "library/builtins.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "runtime/opcodes.h"
#include "runtime/test_controls.h"
#include "tests/runtime/machine.h"
#include "tests/video/video_fixture.h"
#include "video/splash.h"
#include "video/window.h"

namespace {

using namespace qor;
using videotest::VideoTest;

// Each test starts from a 320x200 screen whatever size earlier tests left. Teardown clears both
// variables and rereads the controls before the base class reopens the screen, so that screen is
// built without a factor and later tests get no scaled window.
class ScaledWindow : public VideoTest {
   protected:
    void SetUp() override {
        VideoTest::SetUp();
        // Whatever size earlier tests left, these start as a game does.
        vga_an = 320;
        vga_al = 200;
    }
    void TearDown() override {
        unsetenv("QORVANE_SCALE");
        unsetenv("QORVANE_ASPECT");
        read_test_controls();
        VideoTest::TearDown();
    }
    // The variables are only read by read_test_controls, so without that call the new factor and
    // aspect would not take effect. Passing no aspect clears any aspect a previous call set.
    static void ask(const char* factor, const char* aspect = nullptr) {
        setenv("QORVANE_SCALE", factor, 1);
        if (aspect)
            setenv("QORVANE_ASPECT", aspect, 1);
        else
            unsetenv("QORVANE_ASPECT");
        read_test_controls();
    }
    // The colour the window shows at (x, y), 8-bit components.
    static SDL_Color window_colour(int x, int y) {
        SDL_Surface* s = screen_window;
        // The row is found through pitch, and the column through the surface's own bytes per
        // pixel.
        const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
        Uint32 v = 0;
        // Only the pixel's own bytes are copied into the zeroed word, so the same code reads
        // surfaces of any depth up to four bytes.
        std::memcpy(&v, p, s->format->BytesPerPixel);
        SDL_Color c{};
        SDL_GetRGB(v, s->format, &c.r, &c.g, &c.b);
        return c;
    }
};

// Every component is kept in 0..63, the range of a 6-bit dac; the window shows it times four, so
// 63 becomes 252. Changing the salt changes all 768 entries. For example, with salt 1, entry 0 is
// (1, 1, 0), because (255 + 1) % 64 is 0.
void fill_dac(int salt) {
    for (int i = 0; i < 256; i++) {
        dac[3 * i] = uint8_t((i + salt) % 64);
        dac[3 * i + 1] = uint8_t((i * 3 + salt) % 64);
        dac[3 * i + 2] = uint8_t((255 - i + salt) % 64);
    }
}

// Every window pixel shows the dac colour of the game pixel it maps to.
void expect_window_shows_frame(const char* when) {
    // Only the picture rectangle of the plan is compared; any border the aspect adds is not
    // checked. Each window pixel is mapped back to a game pixel, looked up in copia, and expected
    // to equal that index's dac colour times four. The caller must have passed copia to volcado
    // last.
    const WindowPlan& p = current_window_plan();
    for (int y = 0; y < p.picture_h; y++)
        for (int x = 0; x < p.picture_w; x++) {
            int32_t gx, gy;
            window_to_game_pixels(p.left + x, p.top + y, gx, gy);
            uint8_t i = copia[gy * vga_an + gx];
            SDL_Surface* s = screen_window;
            const uint8_t* px = static_cast<const uint8_t*>(s->pixels) + (p.top + y) * s->pitch +
                                (p.left + x) * s->format->BytesPerPixel;
            Uint32 v = 0;
            std::memcpy(&v, px, s->format->BytesPerPixel);
            SDL_Color c{};
            SDL_GetRGB(v, s->format, &c.r, &c.g, &c.b);
            ASSERT_EQ(c.r, dac[3 * i] * 4) << when << " at " << x << "," << y;
            ASSERT_EQ(c.g, dac[3 * i + 1] * 4) << when << " at " << x << "," << y;
            ASSERT_EQ(c.b, dac[3 * i + 2] * 4) << when << " at " << x << "," << y;
        }
}

TEST_F(ScaledWindow, WithoutAFactorTheDummyDriverShowsTheScreenItself) {
    unsetenv("QORVANE_SCALE");
    read_test_controls();
    open_screen();
    // With no factor, the game's own screen is the window surface, and the plan is direct.
    EXPECT_EQ(vga, screen_window);
    EXPECT_EQ(vga->w, 320);
    EXPECT_EQ(vga->h, 200);
    EXPECT_TRUE(current_window_plan().direct());
}

TEST_F(ScaledWindow, PresentsTheFrameEnlargedWhileTheGameKeepsItsScreen) {
    for (const char* aspect : {"1:1", "4:3"}) {
        ask("3", aspect);
        open_screen();
        ASSERT_NE(screen_window, nullptr);
        ASSERT_NE(vga, screen_window);
        EXPECT_EQ(vga->w, 320);
        EXPECT_EQ(vga->h, 200);
        EXPECT_EQ(vga->format->BitsPerPixel, 8);
        EXPECT_EQ(screen_window->w, 960);
        // A factor of 3 makes 320 into 960. With 1:1 the height is 200 * 3 = 600; with 4:3 it is
        // 960 * 3 / 4 = 720.
        EXPECT_EQ(screen_window->h, std::strcmp(aspect, "4:3") == 0 ? 720 : 600);
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) copia[y * 320 + x] = uint8_t(x * 7 + y * 13);
        fill_dac(1);
        set_dac();
        volcado(copia);
        expect_window_shows_frame(aspect);
        // A new palette shows at the next frame.
        fill_dac(9);
        set_dac();
        volcado(copia);
        expect_window_shows_frame("after a palette change");
    }
}

TEST_F(ScaledWindow, FullScreenAndBackKeepTheScale) {
    ask("2");
    open_screen();
    fill_dac(2);
    // SDL_ToggleFS has to return 1 and set fsmode, and the window surface it gives must be full
    // screen, still at twice 320x200.
    ASSERT_EQ(SDL_ToggleFS(vga), 1);
    EXPECT_EQ(fsmode, 1);
    ASSERT_NE(screen_window, nullptr);
    EXPECT_TRUE(screen_window->flags & SDL_FULLSCREEN);
    // The dummy driver tells no desktop size: the picture fills the screen.
    EXPECT_EQ(screen_window->w, 640);
    EXPECT_EQ(screen_window->h, 400);
    EXPECT_EQ(vga->w, 320);
    // i / 320 is the row number, so each game row uses one palette index.
    for (int i = 0; i < 320 * 200; i++) copia[i] = uint8_t(i / 320);
    volcado(copia);
    expect_window_shows_frame("full screen");

    // rvmode goes back to a window; the scale must stay at 640 wide.
    rvmode();
    EXPECT_EQ(fsmode, 0);
    ASSERT_NE(screen_window, nullptr);
    EXPECT_FALSE(screen_window->flags & SDL_FULLSCREEN);
    EXPECT_EQ(screen_window->w, 640);
    volcado(copia);
    expect_window_shows_frame("back in a window");
}

TEST_F(ScaledWindow, TheStartUpImageIsShownScaled) {
    ASSERT_NE(madewithsplash, nullptr);
    ask("2");
    ASSERT_TRUE(alloc_screen_buffers());
    // A non-zero splashtime makes svmode draw the start-up image. It is cleared right after so
    // that later frames are not held back.
    splashtime = 5000;  // as on the first mode set
    svmode();
    splashtime = 0;
    ASSERT_NE(screen_window, nullptr);
    ASSERT_EQ(screen_window->w, 640);
    // Every third window pixel is sampled. At factor 2, window pixel (x, y) comes from image pixel
    // (x / 2, y / 2). The image rows are read from the bottom, so window row 0 uses row 199. Each
    // pixel is four bytes with blue first, which is why red is compared with b[2].
    for (int y = 0; y < 400; y += 3)
        for (int x = 0; x < 640; x += 3) {
            const unsigned char* b = madewithsplash + 138 + (size_t(199 - y / 2) * 320 + size_t(x / 2)) * 4;
            SDL_Color c = window_colour(x, y);
            ASSERT_EQ(c.r, b[2]) << x << "," << y;
            ASSERT_EQ(c.g, b[1]) << x << "," << y;
            ASSERT_EQ(c.b, b[0]) << x << "," << y;
        }
}

TEST_F(ScaledWindow, WindowPositionsMapBackToGamePixels) {
    ask("3", "4:3");
    open_screen();
    struct Point {
        int32_t wx, wy, gx, gy;
    };
    // Rows are 3.6 window rows a game row here.
    const Point points[] = {{0, 0, 0, 0}, {2, 3, 0, 0}, {3, 4, 1, 1}, {301, 180, 100, 50}, {959, 719, 319, 199}};
    for (const Point& p : points) {
        int32_t gx, gy;
        window_to_game_pixels(p.wx, p.wy, gx, gy);
        EXPECT_EQ(gx, p.gx) << p.wx << "," << p.wy;
        EXPECT_EQ(gy, p.gy) << p.wx << "," << p.wy;
    }
}

TEST_F(ScaledWindow, AModeChangeKeepsTheFactorAndTheGamesOwnScreen) {
    ask("2", "4:3");
    qortest::Code c;
    // A machine with a trivial main gives bi_set_mode the running state it reads. The mode code is
    // handed over as the single stack value in pila[1] with sp = 1.
    c.entry("main", 1, 0).op(OP_FRAME).op(OP_RET);
    qortest::load_machine(c);
    struct Mode {
        int32_t code, window_w, window_h;
    };
    // Aspect correction is for 320x200 and 640x400 only.
    for (Mode m : {Mode{640400, 1280, 960}, Mode{320240, 640, 480}, Mode{320200, 640, 480}}) {
        sp = 1;
        pila[1] = m.code;
        bi_set_mode();
        ASSERT_NE(vga, nullptr) << m.code;
        EXPECT_EQ(vga->w, vga_an) << m.code;
        EXPECT_EQ(vga->h, vga_al) << m.code;
        ASSERT_NE(screen_window, nullptr) << m.code;
        EXPECT_EQ(screen_window->w, m.window_w) << m.code;
        EXPECT_EQ(screen_window->h, m.window_h) << m.code;
        // 251 does not divide the row width, so the pattern shifts from row to row. The salt, the
        // code modulo 7, gives each mode its own palette.
        for (int32_t i = 0; i < vga_an * vga_al; i++) copia[i] = uint8_t(i % 251);
        fill_dac(int(m.code % 7));
        set_dac();
        volcado(copia);
        expect_window_shows_frame("after set_mode");
    }
}

TEST_F(ScaledWindow, APersonsPointerReachesTheGameInItsOwnPixelsClamped) {
    ask("3", "4:3");
    qortest::Code c;
    c.entry("main", 1, 0).op(OP_FRAME).op(OP_RET);
    qortest::load_machine(c);  // start-up opens the 960x720 window
    ASSERT_EQ(screen_window->w, 960);
    struct Move {
        Uint16 wx, wy;
        int32_t gx, gy;
    };
    // Motion events are in window pixels. readmouse stores the game pixel in mem[G_mouse] and
    // mem[G_mouse + 1]. The last move lies past the window and is clamped to the far corner (319,
    // 199).
    for (Move m : {Move{301, 180, 100, 50}, Move{2, 3, 0, 0}, Move{959, 719, 319, 199}, Move{5000, 4000, 319, 199}}) {
        SDL_Event ev{};
        ev.type = SDL_MOUSEMOTION;
        ev.motion.x = m.wx;
        ev.motion.y = m.wy;
        SDL_PushEvent(&ev);
        readmouse();
        EXPECT_EQ(mem[G_mouse], m.gx) << m.wx << "," << m.wy;
        EXPECT_EQ(mem[G_mouse + 1], m.gy) << m.wx << "," << m.wy;
    }
}

// This test has no fixture, so it clears the variables itself at the end. Factors 0..64 are kept
// and anything else reads as 0. Only the exact text 4:3 asks for correction: a trailing space or
// 16:9 does not. Scale and aspect are judged separately, so -3 with 4:3 still reads as corrected.
TEST(ScaleSettings, BadValuesAreIgnored) {
    struct Setting {
        const char* scale;
        const char* aspect;
        int32_t factor;
        bool corrected;
    };
    const Setting settings[] = {{"2", "4:3", 2, true}, {"64", "1:1", 64, false}, {"0", "16:9", 0, false},
                                {"65", "", 0, false},  {"x2", "4:3 ", 0, false}, {"-3", "4:3", 0, true}};
    for (const Setting& s : settings) {
        setenv("QORVANE_SCALE", s.scale, 1);
        setenv("QORVANE_ASPECT", s.aspect, 1);
        read_test_controls();
        EXPECT_EQ(scale_setting(), s.factor) << s.scale;
        EXPECT_EQ(aspect_correction_requested(), s.corrected) << s.aspect;
    }
    unsetenv("QORVANE_SCALE");
    unsetenv("QORVANE_ASPECT");
    read_test_controls();
    EXPECT_EQ(scale_setting(), 0);
}

}  // namespace
