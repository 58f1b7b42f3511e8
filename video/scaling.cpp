#include "video/scaling.h"

#include <algorithm>
#include <cstring>

namespace qor {

namespace {

// The two screens made for 4:3 displays with non-square pixels: 320x200
// and 640x400 showed 200 (400) rows over the height a 4:3 display gives
// 240 (480) square pixels.
bool corrects_aspect(int32_t w, int32_t h, const ScaleRequest& r) {
    return r.aspect && ((w == 320 && h == 200) || (w == 640 && h == 400));
}

int64_t rows_for(int32_t h, int32_t factor, bool aspect) {
    int64_t rows = int64_t(h) * factor;
    return aspect ? rows * 6 / 5 : rows;
}

// The largest factor from 1 up whose picture fits max_w x max_h.
int32_t largest_factor(int32_t w, int32_t h, bool aspect, int64_t max_w, int64_t max_h) {
    int32_t f = 1;
    while (int64_t(w) * (f + 1) <= max_w && rows_for(h, f + 1, aspect) <= max_h) f++;
    return f;
}

int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// One picture row: each source pixel becomes `F` window pixels.
template <typename Pixel, int F>
void expand_fixed(const uint8_t* s, int32_t w, const uint32_t* lut, Pixel* d) {
    for (int32_t x = 0; x < w; x++, d += F) {
        Pixel p = Pixel(lut[s[x]]);
        for (int k = 0; k < F; k++) d[k] = p;
    }
}

template <typename Pixel>
void expand_row(const uint8_t* s, int32_t w, int32_t f, const uint32_t* lut, Pixel* d) {
    // The common factors get a loop the compiler unrolls.
    switch (f) {
        case 1: return expand_fixed<Pixel, 1>(s, w, lut, d);
        case 2: return expand_fixed<Pixel, 2>(s, w, lut, d);
        case 3: return expand_fixed<Pixel, 3>(s, w, lut, d);
        case 4: return expand_fixed<Pixel, 4>(s, w, lut, d);
        case 5: return expand_fixed<Pixel, 5>(s, w, lut, d);
        case 6: return expand_fixed<Pixel, 6>(s, w, lut, d);
        default: break;
    }
    for (int32_t x = 0; x < w; x++) {
        Pixel p = Pixel(lut[s[x]]);
        for (int32_t k = 0; k < f; k++) *d++ = p;
    }
}

// Three bytes a pixel, in the byte order SDL stores them on this host.
void expand_row_24(const uint8_t* s, int32_t w, int32_t f, const uint32_t* lut, uint8_t* d) {
    for (int32_t x = 0; x < w; x++) {
        uint32_t p = lut[s[x]];
        for (int32_t k = 0; k < f; k++, d += 3) {
            d[0] = uint8_t(p);
            d[1] = uint8_t(p >> 8);
            d[2] = uint8_t(p >> 16);
        }
    }
}

}  // namespace

WindowPlan plan_window(int32_t game_w, int32_t game_h, const ScaleRequest& r) {
    WindowPlan p;
    p.game_w = game_w;
    p.game_h = game_h;
    bool aspect = corrects_aspect(game_w, game_h, r);
    bool desktop_known = r.desktop_w > 0 && r.desktop_h > 0;
    // Full screen fills the desktop at the largest factor that fits, unless
    // the factor was fixed at 1: that keeps a screen of the game's own size.
    bool fill_desktop = r.full_screen && desktop_known && r.fixed_factor != 1;
    int32_t f = 1;
    if (fill_desktop)
        f = largest_factor(game_w, game_h, aspect, r.desktop_w, r.desktop_h);
    else if (r.fixed_factor > 0)
        f = r.fixed_factor;
    else if (desktop_known && !r.dummy_driver)
        // About 90 % of the desktop, leaving room for the panels and the
        // window's frame.
        f = largest_factor(game_w, game_h, aspect, int64_t(r.desktop_w) * 9 / 10, int64_t(r.desktop_h) * 9 / 10);
    while (f > 1 && (int64_t(game_w) * f > MAX_WINDOW_SIDE || rows_for(game_h, f, aspect) > MAX_WINDOW_SIDE)) f--;
    p.factor = f;
    p.picture_w = game_w * f;
    p.picture_h = int32_t(rows_for(game_h, f, aspect));
    p.window_w = p.picture_w;
    p.window_h = p.picture_h;
    if (fill_desktop) {
        p.window_w = std::max(p.picture_w, r.desktop_w);
        p.window_h = std::max(p.picture_h, r.desktop_h);
        p.left = (p.window_w - p.picture_w) / 2;
        p.top = (p.window_h - p.picture_h) / 2;
    }
    return p;
}

void window_to_game(const WindowPlan& p, int32_t wx, int32_t wy, int32_t& gx, int32_t& gy) {
    if (p.factor < 1 || p.picture_h < 1 || p.game_h < 1) {
        gx = wx;
        gy = wy;
        return;
    }
    gx = int32_t(floor_div(int64_t(wx) - p.left, p.factor));
    gy = int32_t(floor_div((int64_t(wy) - p.top) * p.game_h, p.picture_h));
}

void game_to_window(const WindowPlan& p, int32_t gx, int32_t gy, int32_t& wx, int32_t& wy) {
    if (p.factor < 1 || p.picture_h < 1 || p.game_h < 1) {
        wx = gx;
        wy = gy;
        return;
    }
    wx = int32_t(int64_t(gx) * p.factor + p.left);
    // The first window row whose source row is gy (rows are spread evenly
    // when the picture is taller than a whole factor).
    int64_t n = int64_t(gy) * p.picture_h;
    wy = int32_t(-floor_div(-n, p.game_h) + p.top);
}

void scale_picture(const WindowPlan& p, const uint8_t* src, int32_t src_pitch, const uint32_t lut[256], uint8_t* dst,
                   int32_t dst_pitch, int32_t bpp) {
    if (p.game_w < 1 || p.game_h < 1 || bpp < 1 || bpp > 4) return;
    uint8_t* out = dst + int64_t(p.top) * dst_pitch + int64_t(p.left) * bpp;
    size_t row_bytes = size_t(p.picture_w) * size_t(bpp);
    int32_t y = 0;
    for (int32_t sy = 0; sy < p.game_h; sy++) {
        // Window rows [y, end) show source row sy.
        int32_t end = int32_t((int64_t(sy + 1) * p.picture_h + p.game_h - 1) / p.game_h);
        if (end <= y) continue;
        const uint8_t* s = src + int64_t(sy) * src_pitch;
        uint8_t* first = out + int64_t(y) * dst_pitch;
        switch (bpp) {
            case 1: expand_row(s, p.game_w, p.factor, lut, first); break;
            case 2: expand_row(s, p.game_w, p.factor, lut, reinterpret_cast<uint16_t*>(first)); break;
            case 3: expand_row_24(s, p.game_w, p.factor, lut, first); break;
            default: expand_row(s, p.game_w, p.factor, lut, reinterpret_cast<uint32_t*>(first)); break;
        }
        for (int32_t r = y + 1; r < end; r++) std::memcpy(out + int64_t(r) * dst_pitch, first, row_bytes);
        y = end;
    }
}

}  // namespace qor
