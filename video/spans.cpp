// The dirty-span table: what was drawn over the background in a frame, row
// by row, so the next frame copies back only that. At most two spans per
// row, merged in place.
#include <algorithm>
#include <cstring>

#include "video/video.h"

namespace qor {

ScanRow scan[SCAN_ROWS];

void init_volcado() { std::memset(scan, 0, sizeof scan); }

namespace {

// [start, end) of a span, as ints so sums cannot wrap.
struct Span {
    int32_t start, end;
};

Span span_a(const ScanRow& r) { return {r.a_start, r.a_start + r.a_len}; }
Span span_b(const ScanRow& r) { return {r.b_start, r.b_start + r.b_len}; }
void set_a(ScanRow& r, Span s) {
    r.a_start = int16_t(s.start);
    r.a_len = int16_t(s.end - s.start);
}
void set_b(ScanRow& r, Span s) {
    r.b_start = int16_t(s.start);
    r.b_len = int16_t(s.end - s.start);
}

// Overlapping or meeting end to start.
bool touches(Span n, Span s) { return n.start <= s.end && s.start <= n.end; }
Span grown(Span s, Span n) { return {std::min(n.start, s.start), std::max(n.end, s.end)}; }
int32_t distance(Span n, Span s) { return n.end <= s.start ? s.start - n.end : n.start - s.end; }

void merge(ScanRow& r, Span n) {
    if (r.a_len == 0) {
        set_a(r, n);
        return;
    }
    Span a = span_a(r);
    if (r.b_len == 0) {
        if (touches(n, a)) {
            set_a(r, grown(a, n));
        } else if (n.start > a.start) {
            set_b(r, n);
        } else {
            set_b(r, a);
            set_a(r, n);
        }
        return;
    }
    Span b = span_b(r);
    if (n.start <= a.end && n.end >= b.start) {
        set_a(r, {std::min(n.start, a.start), std::max(n.end, b.end)});
        r.b_start = r.b_len = 0;
    } else if (touches(n, a)) {
        set_a(r, grown(a, n));
    } else if (touches(n, b)) {
        set_b(r, grown(b, n));
    } else if (distance(n, a) <= distance(n, b)) {
        // N lies outside both and does not bridge them, so the grown span
        // stays apart from the other one.
        set_a(r, grown(a, n));
    } else {
        set_b(r, grown(b, n));
    }
}

}  // namespace

void volcado_parcial(int32_t x, int32_t y, int32_t w, int32_t h) {
    // A rectangle as large as the screen is recorded like any other: a shape
    // that covered the whole screen (a line from corner to corner, a
    // full-screen picture) must be restored away under partial restore too.
    if (h <= 0 || w <= 0 || x >= vga_an || y >= vga_al) return;
    int64_t x0 = x, y0 = y, ww = w, hh = h;
    if (x0 < 0) {
        ww += x0;
        x0 = 0;
    }
    if (y0 < 0) {
        hh += y0;
        y0 = 0;
    }
    if (x0 + ww > vga_an) ww = vga_an - x0;
    if (y0 + hh > vga_al) hh = vga_al - y0;
    if (ww <= 0 || hh <= 0) return;
    int64_t last = std::min<int64_t>(y0 + hh, SCAN_ROWS);
    for (int64_t row = y0; row < last; row++) merge(scan[row], {int32_t(x0), int32_t(x0 + ww)});
}

void restore(uint8_t* dst, const uint8_t* src) {
    int32_t rows = std::min(vga_al, SCAN_ROWS);
    for (int32_t r = 0; r < rows; r++) {
        const ScanRow& s = scan[r];
        size_t row = size_t(r) * size_t(vga_an);
        // Spans were clipped to the screen they were recorded for; a span
        // that does not fit the current one is not copied.
        if (s.a_len != 0 && s.a_start >= 0 && s.a_start + s.a_len <= vga_an)
            std::memcpy(dst + row + s.a_start, src + row + s.a_start, size_t(s.a_len));
        if (s.b_len != 0 && s.b_start >= 0 && s.b_start + s.b_len <= vga_an)
            std::memcpy(dst + row + s.b_start, src + row + s.b_start, size_t(s.b_len));
    }
}

}  // namespace qor
