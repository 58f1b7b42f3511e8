// The host surface: presenting frames, uploading the palette, full screen
// and back, and a surface made again when there is none.
#include <vector>

#include "graphics/palette.h"
#include "tests/video/video_fixture.h"

namespace {

using namespace qor;
using videotest::VideoTest;

// Uses the VideoTest fixture as it is, under its own test-suite name.
class Presentation : public VideoTest {};

// A palette where every entry differs from its neighbours in each component.
void fill_dac(int salt) {
    // Every component is taken modulo 64, so it stays a 6-bit DAC value. Different salts give a
    // different value in each component of each entry. For example, salt 1 makes entry 0 (1, 0,
    // 1), while salt 2 makes it (2, 1, 2).
    for (int i = 0; i < 256; i++) {
        dac[3 * i] = uint8_t((i + salt) % 64);
        dac[3 * i + 1] = uint8_t((63 - i + salt + 256) % 64);
        dac[3 * i + 2] = uint8_t((i * 7 + salt) % 64);
    }
}

void expect_surface_palette_is_dac(const char* when) {
    for (int i = 0; i < 256; i++) {
        SDL_Color c = vga->format->palette->colors[i];
        // dac holds 6-bit components from 0 to 63, and the surface palette must hold each one
        // times 4. For example, 63 becomes 252.
        ASSERT_EQ(c.r, dac[3 * i] * 4) << when << ", entry " << i;
        ASSERT_EQ(c.g, dac[3 * i + 1] * 4) << when << ", entry " << i;
        ASSERT_EQ(c.b, dac[3 * i + 2] * 4) << when << ", entry " << i;
    }
}

TEST_F(Presentation, CopiesEveryRowOfTheFrameAndUploadsThePalette) {
    // An odd width, so the surface pitch may differ from the frame's stride.
    for (auto [w, h] : {std::pair{320, 200}, std::pair{333, 77}}) {
        vga_an = w;
        vga_al = h;
        open_screen();
        ASSERT_EQ(vga->w, w);
        ASSERT_EQ(vga->h, h);
        ASSERT_EQ(vga->format->BitsPerPixel, 8);
        fill_dac(w);
        set_dac();
        expect_surface_palette_is_dac("after set_dac");
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) copia[y * w + x] = uint8_t(x * 3 + y * 5);
        // The frame is indexed by w, but the surface is read back through vga->pitch. At width 333
        // a copy that took the pitch to equal the width would put rows in the wrong place.
        EXPECT_EQ(volcado(copia), 0);
        const uint8_t* px = static_cast<const uint8_t*>(vga->pixels);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                ASSERT_EQ(px[y * vga->pitch + x], uint8_t(x * 3 + y * 5)) << w << "x" << h << " at " << x << "," << y;
    }
}

TEST_F(Presentation, VolcadoEmptiesTheSpanTable) {
    open_screen();
    volcado_parcial(10, 10, 20, 20);
    // volcado_parcial(10, 10, 20, 20) covers rows 10 to 29, so row 15 must hold a span first.
    // Without one, the empty-table check after volcado would prove nothing.
    ASSERT_NE(scan[15].a_len, 0);
    volcado(copia);
    for (int r = 0; r < SCAN_ROWS; r++)
        ASSERT_TRUE(scan[r].a_len == 0 && scan[r].b_len == 0) << "row " << r;
}

TEST_F(Presentation, PaletteWaitsForTheStartUpImageToGo) {
    open_screen();
    fill_dac(1);
    set_dac();
    std::vector<uint8_t> shown(dac, dac + 768);
    // While splashtime is nonzero, set_dac leaves the surface palette alone. The red components
    // therefore still match the salt-1 upload. Once splashtime is back to 0, the same salt-2 dac
    // does get uploaded.
    splashtime = 500;
    fill_dac(2);
    set_dac();
    for (int i = 0; i < 256; i++) ASSERT_EQ(vga->format->palette->colors[i].r, shown[3 * i] * 4) << i;
    splashtime = 0;
    set_dac();
    expect_surface_palette_is_dac("once the image is gone");
}

TEST_F(Presentation, FullScreenAndBack) {
    open_screen();
    fill_dac(3);
    // fill_dac(3) was never passed to set_dac. The palette check that follows therefore shows that
    // the toggle itself uploads dac to the new full-screen surface.
    ASSERT_EQ(SDL_ToggleFS(vga), 1);
    EXPECT_EQ(fsmode, 1);
    ASSERT_NE(vga, nullptr);
    EXPECT_TRUE(vga->flags & SDL_FULLSCREEN);
    expect_surface_palette_is_dac("after going full screen");

    // A mode set while full screen stays full screen.
    svmode();
    ASSERT_NE(vga, nullptr);
    EXPECT_TRUE(vga->flags & SDL_FULLSCREEN);

    // Again no set_dac call, so the palette check after going back to a window tests the toggle's
    // own upload.
    fill_dac(4);
    ASSERT_EQ(SDL_ToggleFS(vga), 1);
    EXPECT_EQ(fsmode, 0);
    ASSERT_NE(vga, nullptr);
    EXPECT_FALSE(vga->flags & SDL_FULLSCREEN);
    EXPECT_EQ(vga->w, vga_an);
    EXPECT_EQ(vga->h, vga_al);
    expect_surface_palette_is_dac("after going back to a window");
}

TEST_F(Presentation, LeavingLeavesFullScreenAndAWindowAlone) {
    open_screen();
    ASSERT_EQ(SDL_ToggleFS(vga), 1);
    fill_dac(5);
    // rvmode from full screen must return to a window and upload the current dac, which is salt 5.
    rvmode();
    EXPECT_EQ(fsmode, 0);
    ASSERT_NE(vga, nullptr);
    EXPECT_FALSE(vga->flags & SDL_FULLSCREEN);
    expect_surface_palette_is_dac("after leaving full screen");

    // A window is left as it is: not even the palette is uploaded again.
    SDL_Surface* before = vga;
    fill_dac(6);
    rvmode();
    EXPECT_EQ(vga, before);
    // With salt 5, entry 1's red is (1+5)%64*4 = 24, while salt 6 would give 28. Finding 24 shows
    // the second rvmode uploaded nothing.
    EXPECT_EQ(vga->format->palette->colors[1].r, uint8_t((1 + 5) % 64 * 4));
}

TEST_F(Presentation, WithoutASurfaceTheNextFrameMakesOne) {
    vga_an = 320;
    vga_al = 200;
    open_screen();
    for (int i = 0; i < vga_an * vga_al; i++) copia[i] = uint8_t(i % 13);
    fill_dac(7);
    vga = nullptr;  // as after a refused window when leaving full screen
    testing::internal::CaptureStdout();
    // With vga null, volcado must build the surface again: it prints the first-time setup and mode
    // lines, uploads dac and copies the frame.
    volcado(copia);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("setting up screen for first time 320 200\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Set mode: 320,200\n"), std::string::npos) << out;
    ASSERT_NE(vga, nullptr);
    expect_surface_palette_is_dac("after the surface was made again");
    const uint8_t* px = static_cast<const uint8_t*>(vga->pixels);
    for (int y = 0; y < vga_al; y++)
        for (int x = 0; x < vga_an; x++) ASSERT_EQ(px[y * vga->pitch + x], (y * vga_an + x) % 13) << x << "," << y;
}

}  // namespace
