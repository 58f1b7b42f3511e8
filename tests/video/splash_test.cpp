// The start-up image: a complete 32-bit BMP of the promised size, which the
// host reads and which lands unscaled at the top-left of the surface.
#include <cstring>

#include "tests/video/video_fixture.h"
#include "video/splash.h"

namespace {

using namespace qor;
using videotest::VideoTest;

uint32_t le32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

TEST(SplashImage, IsA320By200BmpWithAVersion5HeaderAndBitFields) {
    ASSERT_NE(madewithsplash, nullptr) << "the generated image is not linked in";
    const unsigned char* b = madewithsplash;
    EXPECT_EQ(std::memcmp(b, "BM", 2), 0);
    EXPECT_EQ(le32(b + 2), 256138u);           // file size
    EXPECT_EQ(le32(b + 10), 14u + 124u);       // pixels follow both headers
    EXPECT_EQ(le32(b + 14), 124u);             // version-5 info header
    EXPECT_EQ(le32(b + 18), 320u);
    EXPECT_EQ(le32(b + 22), 200u);
    EXPECT_EQ(le16(b + 26), 1u);               // planes
    EXPECT_EQ(le16(b + 28), 32u);              // bits per pixel
    EXPECT_EQ(le32(b + 30), 3u);               // bit fields
    EXPECT_EQ(le32(b + 34), 320u * 200u * 4u);
    EXPECT_EQ(le32(b + 54), 0x00FF0000u);      // red mask
    EXPECT_EQ(le32(b + 58), 0x0000FF00u);
    EXPECT_EQ(le32(b + 62), 0x000000FFu);
}

class Splash : public VideoTest {};

// The image pixel at (x, y) as red, green, blue; BMP rows run bottom up.
void image_pixel(int x, int y, int& r, int& g, int& b) {
    const unsigned char* p = madewithsplash + 138 + (size_t(199 - y) * 320 + size_t(x)) * 4;
    b = p[0];
    g = p[1];
    r = p[2];
}

TEST_F(Splash, IsDrawnUnscaledAndExactAtTheTopLeftOfAnEightBitSurface) {
    ASSERT_NE(madewithsplash, nullptr);
    // A surface larger than the image, so the part it must not touch shows.
    vga_an = 400;
    vga_al = 240;
    open_screen();
    SDL_FillRect(vga, nullptr, 0xAB);
    ASSERT_TRUE(show_splash(vga));
    const uint8_t* px = static_cast<const uint8_t*>(vga->pixels);
    const SDL_Color* pal = vga->format->palette->colors;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 400; x++) {
            uint8_t v = px[y * vga->pitch + x];
            if (x >= 320 || y >= 200) {
                ASSERT_EQ(v, 0xAB) << "outside the image at " << x << "," << y;
                continue;
            }
            int r, g, b;
            image_pixel(x, y, r, g, b);
            ASSERT_EQ(pal[v].r, r) << x << "," << y;
            ASSERT_EQ(pal[v].g, g) << x << "," << y;
            ASSERT_EQ(pal[v].b, b) << x << "," << y;
        }
}

}  // namespace
