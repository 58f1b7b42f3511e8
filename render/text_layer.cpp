// Drawing the text layer: every text in use, measured, placed by its
// alignment, clipped to the screen, its dirty box kept for the next
// frame's partial restore.
#include <cstring>
#include <vector>

#include "graphics/fonts.h"
#include "render/layers.h"
#include "render/row_kernels.h"
#include "render/texts.h"
#include "runtime/memory.h"
#include "video/video.h"

namespace qor {

TextSlot texto[TEXT_SLOTS];
int64_t text_strip_limit = 1 << 18;

void clear_text_table() { std::memset(texto, 0, sizeof texto); }

bool texts_in_use() {
    for (const TextSlot& t : texto)
        if (t.font) return true;
    return false;
}

int32_t int_text(int32_t v, char* out) {
    // The magnitude is taken in 64 bits: -2147483648 has no positive
    // counterpart in 32.
    int64_t m = v;
    int32_t n = 0;
    if (m < 0) out[n++] = '-', m = -m;
    char rev[10];
    int32_t k = 0;
    do rev[k++] = char('0' + m % 10), m /= 10;
    while (m);
    while (k) out[n++] = rev[--k];
    out[n] = 0;
    return n;
}

const uint8_t* text_of_slot(const TextSlot& t, char digits[12], int64_t& length) {
    length = 0;
    if (!valid_word(t.value)) return nullptr;
    if (t.kind == 1) {
        length = int_text(mem[t.value], digits);
        return reinterpret_cast<const uint8_t*>(digits);
    }
    // A string that runs to the end of memory ends there.
    const int64_t start = int64_t(t.value) * 4, end = int64_t(mem_limit) * 4;
    const uint8_t* s = memb + start;
    const void* zero = std::memchr(s, 0, size_t(end - start));
    length = zero ? static_cast<const uint8_t*>(zero) - s : end - start;
    return s;
}

void texc(const uint8_t* pixels, int64_t x, int64_t y, int32_t width, int32_t height) {
    const int64_t left = x < 0 ? -x : 0, top = y < 0 ? -y : 0;
    const int64_t right = x + width > vga_an ? x + width - vga_an : 0;
    const int64_t bottom = y + height > vga_al ? y + height - vga_al : 0;
    const int64_t cols = width - left - right, rows = height - top - bottom;
    if (cols <= 0 || rows <= 0) return;
    for (int64_t r = 0; r < rows; r++) {
        const uint8_t* s = pixels + (top + r) * width + left;
        uint8_t* d = copia + (y + top + r) * vga_an + x + left;
        for (int64_t c = 0; c < cols; c++)
            if (s[c]) d[c] = s[c];
    }
}

namespace {

// Lanes 0..n-1 set: the part of a 16-byte row that belongs to a glyph.
struct RowMasks {
    pix16 m[17];
    RowMasks() {
        for (int n = 0; n <= 16; n++)
            for (int i = 0; i < 16; i++) m[n][i] = i < n ? 0xFF : 0;
    }
};
const RowMasks row_masks;

// A glyph wholly on the screen, no clipping. Glyphs up to 16 pixels wide
// (every glyph of the usual fonts) take one 16-byte step a row: the
// glyph's row masked to its width, merged over the screen where it is
// not 0. Font images keep 16 bytes of slack after their pixels, so the
// read of the last row stays inside; `room16` says the write of the last
// row's 16 bytes stays inside `copia`. Wider glyphs go through the sprite
// blitter's row kernel.
inline void glyph_copy(const uint8_t* s, uint8_t* d, int32_t width, int32_t height, bool room16) {
    if (width <= 16 && room16) {
        const pix16 in = row_masks.m[width];
        for (int32_t r = 0; r < height; r++, s += width, d += vga_an) {
            pix16 sv = load16(s) & in;
            pix16 keep = pix16(sv == pix16{});
            store16(d, (load16(d) & keep) | sv);
        }
        return;
    }
    for (int32_t r = 0; r < height; r++, s += width, d += vga_an) opaque_row<false>(d, s, width);
}

// A text that shows the same characters in the same font two frames in a
// row is drawn once into a picture of its own (its box, from the highest
// row its font reaches) and from then on blitted with the sprite
// blitter's row kernel. A text that changes (a running counter) is drawn
// glyph by glyph, so it never pays for a picture it would throw away. A
// font whose pixels change (a new palette) makes every picture stale. The
// pictures keep their storage between frames, so steady texts allocate
// nothing.
struct Strip {
    std::vector<uint8_t> px;    // rows x w
    std::vector<uint8_t> text;  // the characters it shows
    const uint8_t* font = nullptr;
    uint32_t generation = 0;
    int64_t w = 0;
    int32_t rows = 0;
    bool built = false;  // px holds the text's picture
};
Strip strips[TEXT_SLOTS];

// Remembers what the slot showed this frame, to be compared at the next.
void remember(Strip& s, const uint8_t* font, const uint8_t* text, int64_t length) {
    s.font = font;
    s.generation = font_generation;
    s.text.assign(text, text + length);
    s.built = false;
}

void build_strip(Strip& s, const uint8_t* font, const Glyph* glyphs, int32_t space, int32_t top, const uint8_t* text,
                 int64_t length, int64_t w, int32_t rows) {
    s.built = true;
    s.w = w;
    s.rows = rows;
    s.px.assign(size_t(w) * size_t(rows), 0);
    int64_t pen = 0;
    for (int64_t i = 0; i < length; i++) {
        const Glyph& g = glyphs[text[i]];
        if (g.width == 0) {
            pen += space;
            continue;
        }
        const uint8_t* src = font + g.offset;
        uint8_t* dst = s.px.data() + size_t(g.y_offset - top) * size_t(w) + size_t(pen);
        for (int32_t r = 0; r < g.height; r++, src += g.width, dst += w)
            for (int32_t c = 0; c < g.width; c++)
                if (src[c]) dst[c] = src[c];
        pen += g.width;
    }
}

bool strip_current(const Strip& s, const uint8_t* font, const uint8_t* text, int64_t length) {
    return s.font == font && s.generation == font_generation && int64_t(s.text.size()) == length &&
           std::memcmp(s.text.data(), text, size_t(length)) == 0;
}

// The strip's part on the screen, its top-left at (bx, y0).
void blit_strip(const Strip& s, int64_t bx, int64_t y0) {
    const int64_t c0 = bx < 0 ? -bx : 0, c1 = bx + s.w > vga_an ? vga_an - bx : s.w;
    const int64_t r0 = y0 < 0 ? -y0 : 0, r1 = y0 + s.rows > vga_al ? vga_al - y0 : s.rows;
    if (c1 <= c0 || r1 <= r0) return;
    for (int64_t r = r0; r < r1; r++)
        opaque_row<false>(copia + (y0 + r) * vga_an + bx + c0, s.px.data() + r * s.w + c0, int(c1 - c0));
}

int32_t clamp32(int64_t v) { return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v); }

void draw_text(TextSlot& t) {
    t.box_w = 0;
    const int32_t j = font_number(t.font);
    if (j < 0) return;  // its font was unloaded
    if (j > 0) checkpal_font(j);
    const uint8_t* font = fonts[j];
    const Glyph* glyphs = glyph_table(font);
    const int32_t space = f_i[j].space_width, h = f_i[j].line_height, top = font_top[j];

    char digits[12];
    int64_t length;
    const uint8_t* text = text_of_slot(t, digits, length);
    if (!text) return;
    // A text kept as a picture knows its width already.
    Strip& s = strips[&t - texto];
    const bool same = text_strip_limit > 0 && strip_current(s, font, text, length);
    int64_t w = 0;
    if (same && s.built) {
        w = s.w;
    } else {
        for (int64_t i = 0; i < length; i++) {
            const int32_t gw = glyphs[text[i]].width;
            w += gw ? gw : space;
        }
    }
    int64_t bx = t.x, by = t.y;
    switch (t.alignment % 3) {
        case 1: bx -= w >> 1; break;
        case 2: bx -= w; break;
    }
    switch (t.alignment / 3) {
        case 1: by -= h >> 1; break;
        case 2: by -= h; break;
    }
    // Glyphs may reach above the line (negative y_offset): the box starts
    // at the highest row any glyph of the font can draw.
    if (by + top >= vga_al || by + h <= 0) return;
    t.box_x = clamp32(bx);
    t.box_y = clamp32(by + top);
    t.box_w = clamp32(w);
    t.box_h = h - top;

    if (w > 0 && w * (h - top) <= text_strip_limit) {
        if (same) {
            if (!s.built) build_strip(s, font, glyphs, space, top, text, length, w, h - top);
            blit_strip(s, bx, by + top);
            return;
        }
        remember(s, font, text, length);
    }

    const bool rows_inside = by + top >= 0 && by + h <= vga_al;
    const int64_t screen_bytes = int64_t(vga_an) * vga_al;
    int64_t pen = bx;
    for (int64_t i = 0; i < length && pen < vga_an; i++) {
        const Glyph& g = glyphs[text[i]];
        if (g.width == 0) {
            pen += space;
            continue;
        }
        if (pen + g.width > 0) {
            const uint8_t* px = font + g.offset;
            const int64_t gy = by + g.y_offset;
            if (rows_inside && pen >= 0 && pen + g.width <= vga_an) {
                const int64_t last_row = (gy + g.height - 1) * vga_an + pen;
                glyph_copy(px, copia + gy * vga_an + pen, g.width, g.height, last_row + 16 <= screen_bytes);
            } else {
                texc(px, pen, gy, g.width, g.height);
            }
        }
        pen += g.width;
    }
}

}  // namespace

void pinta_textos(int32_t first) {
    for (int32_t n = first < 0 ? 0 : first; n < TEXT_SLOTS; n++)
        if (texto[n].font) draw_text(texto[n]);
}

void record_text_boxes() {
    for (const TextSlot& t : texto)
        if (t.font && t.box_w != 0) volcado_parcial(t.box_x, t.box_y, t.box_w, t.box_h);
}

}  // namespace qor
