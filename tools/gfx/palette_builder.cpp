/*
 * Settles one 8-bit palette for a set of graphs and rewrites their pixels onto it. settle_palette
 * picks the palette: a forced one, the graphs' shared one, or one made by make_palette, which
 * calls quantise past 255 colours. It then passes each graph not already on that palette to remap.
 * each_pixel gives true-colour and paletted graphs one view, a packed 6-bit colour key or
 * TRANSPARENT per pixel, and both the histogram and the lookup use it.
 */
#include "tools/gfx/palette_builder.h"

#include <libimagequant.h>

#include <algorithm>
#include <cstdint>

namespace qorgfx {

namespace {

// Colours are handled as 6-bit triples packed into 18 bits.
constexpr int KEYS = 1 << 18;
constexpr int32_t TRANSPARENT = -1;

// Components must be 0..63; for example (63, 0, 1) packs to 63*4096 + 1 = 258049.
int32_t key(int r, int g, int b) { return r << 12 | g << 6 | b; }

// Calls f(pixel index, colour key or TRANSPARENT) for every pixel.
template <typename F>
void each_pixel(const Image& img, F f) {
    if (!img.rgba.empty()) {
        for (size_t i = 0, n = img.rgba.size() / 4; i < n; i++) {
            const uint8_t* p = &img.rgba[4 * i];
            // 8-bit components lose their two low bits (200 becomes 50); alpha 127 or less is
            // transparent, 128 and up opaque.
            f(i, p[3] < OPAQUE_ALPHA ? TRANSPARENT : key(p[0] >> 2, p[1] >> 2, p[2] >> 2));
        }
        return;
    }
    for (size_t i = 0; i < img.pixels.size(); i++) {
        const uint8_t v = img.pixels[i];
        const uint8_t* c = &img.palette[3 * size_t(v)];
        // Index 0 is transparent whatever its palette entry holds; the mask keeps stray high bits
        // out of the key.
        f(i, v == 0 ? TRANSPARENT : key(c[0] & 63, c[1] & 63, c[2] & 63));
    }
}

// Rounds to the nearest 6-bit value: 128 gives (8064 + 127) / 255 = 32, and 255 gives 63.
uint8_t to6(uint8_t c8) { return uint8_t((c8 * 63 + 127) / 255); }
// Repeats the top bits in the low two, so 63 gives 255 and 32 gives 130.
uint8_t to8(int c6) { return uint8_t(c6 << 2 | c6 >> 4); }

// 255 colours for a histogram of more, chosen by libimagequant.
bool quantise(const std::vector<uint32_t>& counts, std::array<uint8_t, 768>& palette, int& colours,
              std::string& err) {
    // Only colours that occur are passed, widened to 8 bits and made opaque, with their pixel
    // count as weight.
    std::vector<liq_histogram_entry> entries;
    for (int k = 0; k < KEYS; k++)
        if (counts[size_t(k)])
            entries.push_back({{to8(k >> 12), to8(k >> 6 & 63), to8(k & 63), 255}, counts[size_t(k)]});
    liq_attr* attr = liq_attr_create();
    if (!attr) {
        err = "out of memory";
        return false;
    }
    liq_set_max_colors(attr, 255);
    liq_histogram* hist = liq_histogram_create(attr);
    liq_result* res = nullptr;
    // Each step runs only if the one before succeeded, so e ends up holding the first failure.
    liq_error e = hist ? liq_histogram_add_colors(hist, attr, entries.data(), int(entries.size()), 0) : LIQ_OUT_OF_MEMORY;
    if (e == LIQ_OK) e = liq_histogram_quantize(hist, attr, &res);
    if (e == LIQ_OK) {
        const liq_palette* lp = liq_get_palette(res);
        colours = int(std::min(lp->count, 255u));
        for (int i = 0; i < colours; i++) {
            palette[3 * size_t(i + 1)] = to6(lp->entries[i].r);
            palette[3 * size_t(i + 1) + 1] = to6(lp->entries[i].g);
            palette[3 * size_t(i + 1) + 2] = to6(lp->entries[i].b);
        }
        liq_result_destroy(res);
    } else {
        err = "the colour quantiser failed (libimagequant error " + std::to_string(int(e)) + ")";
    }
    if (hist) liq_histogram_destroy(hist);
    liq_attr_destroy(attr);
    return e == LIQ_OK;
}

// A palette of the images' own opaque colours, made with the quantiser
// when there are more than 255 of them.
bool make_palette(const std::vector<Image*>& images, std::array<uint8_t, 768>& palette, int& colours,
                  std::string& err) {
    std::vector<uint32_t> counts(KEYS, 0);
    for (const Image* img : images)
        each_pixel(*img, [&](size_t, int32_t k) {
            if (k != TRANSPARENT && counts[size_t(k)] < UINT32_MAX) counts[size_t(k)]++;
        });
    std::vector<int32_t> used;
    for (int k = 0; k < KEYS; k++)
        if (counts[size_t(k)]) used.push_back(k);
    palette.fill(0);
    if (used.size() > 255) return quantise(counts, palette, colours, err);
    // Few enough to keep exactly; the most used first, for a stable order.
    std::stable_sort(used.begin(), used.end(),
                     [&](int32_t a, int32_t b) { return counts[size_t(a)] > counts[size_t(b)]; });
    // Zero when every pixel is transparent; settle_palette then still searches index 1.
    colours = int(used.size());
    for (size_t i = 0; i < used.size(); i++) {
        palette[3 * (i + 1)] = uint8_t(used[i] >> 12);
        palette[3 * (i + 1) + 1] = uint8_t(used[i] >> 6 & 63);
        palette[3 * (i + 1) + 2] = uint8_t(used[i] & 63);
    }
    return true;
}

// Moves one image onto `palette`, searching colours 1..last.
void remap(Image& img, const std::array<uint8_t, 768>& palette, int last, std::vector<int16_t>& cache) {
    std::vector<uint8_t> px(size_t(img.width) * size_t(img.height), 0);
    each_pixel(img, [&](size_t i, int32_t k) {
        if (k == TRANSPARENT) return;
        // -1 means the key has not been looked up yet; the answer is kept for every later pixel of
        // this and the following images, which holds only while palette and last stay the same.
        int16_t& hit = cache[size_t(k)];
        if (hit < 0) {
            const int r = k >> 12, g = k >> 6 & 63, b = k & 63;
            int best = 1, best_d = INT32_MAX;
            // The strict < keeps the lowest index on ties: with colours 1 and 2 both at distance
            // 4, colour 1 wins.
            for (int c = 1; c <= last; c++) {
                const int dr = palette[3 * size_t(c)] - r, dg = palette[3 * size_t(c) + 1] - g,
                          db = palette[3 * size_t(c) + 2] - b;
                const int d = dr * dr + dg * dg + db * db;
                if (d < best_d) best_d = d, best = c;
            }
            hit = int16_t(best);
        }
        px[i] = uint8_t(hit);
    });
    img.pixels = std::move(px);
    // shrink_to_fit asks for the RGBA buffer's memory back; with rgba empty, each_pixel reads
    // pixels and palette from now on.
    img.rgba.clear();
    img.rgba.shrink_to_fit();
    img.palette = palette;
}

}  // namespace

bool settle_palette(const std::vector<Image*>& images, const std::array<uint8_t, 768>* forced,
                    std::array<uint8_t, 768>& palette, PaletteOutcome& outcome, std::string& err) {
    outcome = PaletteOutcome{};
    if (images.empty()) return true;
    int last = 255;
    if (forced) {
        palette = *forced;
    } else {
        bool one_palette = true;
        // Any true-colour image, or any palette that differs from the first, forces a new palette.
        for (const Image* img : images)
            one_palette = one_palette && img->rgba.empty() && img->palette == images[0]->palette;
        if (one_palette) {
            palette = images[0]->palette;
            return true;
        }
        if (!make_palette(images, palette, outcome.colours, err)) return false;
        outcome.made = true;
        // Searching stops at the last colour made; max keeps at least index 1 when no opaque
        // colour was found.
        last = std::max(outcome.colours, 1);
    }
    std::vector<int16_t> cache(KEYS, -1);
    for (size_t i = 0; i < images.size(); i++) {
        Image& img = *images[i];
        if (img.rgba.empty() && img.palette == palette) continue;
        // Only paletted images count as moved; a true-colour one had no palette to move from.
        if (img.rgba.empty()) outcome.moved.push_back(i);
        remap(img, palette, last, cache);
    }
    return true;
}

}  // namespace qorgfx
