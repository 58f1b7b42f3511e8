// Dirty rectangles of any position and size on screens of any size: the
// span table must keep its row invariants, and restoring must stay inside
// the buffers, also when the screen got narrower after the recording.
//
// Input: width (2 bytes), height (2 bytes), a narrower width for the
// restore (2 bytes), then up to 32 rectangles of four little-endian int16
// each.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "video/video.h"

namespace {

int32_t i16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

void check_rows() {
    for (int32_t r = 0; r < qor::SCAN_ROWS; r++) {
        const qor::ScanRow& s = qor::scan[r];
        bool bad = s.a_len < 0 || s.b_len < 0 || (s.a_len == 0 && s.b_len != 0) ||
                   (s.a_len && (s.a_start < 0 || s.a_start + s.a_len > qor::vga_an || r >= qor::vga_al)) ||
                   (s.b_len && (s.b_start < 0 || s.b_start + s.b_len > qor::vga_an || s.b_start <= s.a_start + s.a_len));
        if (bad) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    int32_t w = 1 + (data[0] | data[1] << 8) % 640;
    int32_t h = 1 + (data[2] | data[3] << 8) % qor::SCAN_ROWS;
    int32_t narrower = 1 + (data[4] | data[5] << 8) % w;
    qor::vga_an = w;
    qor::vga_al = h;
    qor::init_volcado();
    size = std::min<size_t>(size, 6 + 8 * 32);  // at most 32 rectangles
    for (size_t at = 6; at + 8 <= size; at += 8)
        qor::volcado_parcial(i16(data + at), i16(data + at + 2), i16(data + at + 4), i16(data + at + 6));
    check_rows();

    std::vector<uint8_t> src(size_t(w) * size_t(h), 1), dst(size_t(w) * size_t(h), 0);
    qor::restore(dst.data(), src.data());
    // Every pixel a rectangle covered must have come back.
    for (size_t at = 6; at + 8 <= size; at += 8) {
        int32_t x = i16(data + at), y = i16(data + at + 2), rw = i16(data + at + 4), rh = i16(data + at + 6);
        if (x == 0 && y == 0 && rw == w && rh == h) continue;
        int32_t x0 = std::max(x, 0), x1 = std::min(x + rw, w);
        if (x0 >= x1) continue;
        for (int32_t yy = std::max(y, 0); yy < y + rh && yy < h; yy++) {
            const uint8_t* row = dst.data() + size_t(yy) * size_t(w);
            if (std::find(row + x0, row + x1, 0) != row + x1) std::abort();
        }
    }

    // The same spans against a narrower screen, in buffers of its size.
    qor::vga_an = narrower;
    std::vector<uint8_t> small_src(size_t(narrower) * size_t(h), 1), small_dst(size_t(narrower) * size_t(h), 0);
    qor::restore(small_dst.data(), small_src.data());
    return 0;
}
