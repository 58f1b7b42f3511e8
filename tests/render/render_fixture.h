// Shared set-up of the renderer tests: graphs made in the test, a target
// buffer with a busy background, a see-through table whose entries tell
// source and destination apart, and reference models of the blits written
// straight from their definitions (pixel by pixel, no shared code).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/colour_tables.h"
#include "graphics/graphic_store.h"
#include "render/render.h"
#include "runtime/errors.h"
#include "runtime/interpreter.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "runtime/scheduler.h"
#include "video/video.h"
#include "tests/runtime/expect_error.h"

namespace rendertest {

using namespace qor;


// `count` blank process records of `len` words from word `first`, in place
// of the machine's process table (id_start, id_end, iloc_len), which comes
// back when this goes. Each record's fixed words are 0 but its own id.
class BlankProcessTable {
   public:
    BlankProcessTable(int32_t first, int32_t len, int32_t count)
        : id_start_(qor::id_start), id_end_(qor::id_end), iloc_len_(qor::iloc_len) {
        qor::iloc_len = len;
        qor::id_start = first;
        qor::id_end = first + (count - 1) * len;
        for (int32_t p = first; p <= qor::id_end; p += len) {
            std::memset(qor::mem + p, 0, qor::FIXED_LOCAL_WORDS * sizeof(int32_t));
            qor::mem[p + qor::L_self_id] = p;
        }
    }
    ~BlankProcessTable() {
        qor::id_start = id_start_;
        qor::id_end = id_end_;
        qor::iloc_len = iloc_len_;
    }
    BlankProcessTable(const BlankProcessTable&) = delete;
    BlankProcessTable& operator=(const BlankProcessTable&) = delete;

   private:
    int32_t id_start_, id_end_, iloc_len_;
};

// A graph as the test sees it: pixels row-major and the reference point.
struct Pic {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> px;
    uint8_t at(int32_t x, int32_t y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// Every pixel distinct where it can be: colour 1 + (x + y * w) % 250, with
// colour 0 at the pixels `hole` picks (default: none).
inline Pic numbered(int32_t w, int32_t h, std::function<bool(int, int)> hole = nullptr) {
    Pic p;
    p.w = w;
    p.h = h;
    p.px.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            p.px[size_t(y) * w + x] = (hole && hole(x, y)) ? 0 : uint8_t(1 + (x + y * w) % 250);
    return p;
}

// A target buffer of its own size.
struct Target {
    int32_t w, h;
    std::vector<uint8_t> px;
    Target(int32_t w_, int32_t h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_)) {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) px[size_t(y) * w + x] = uint8_t(200 + (x * 3 + y * 5) % 50);
    }
    uint8_t& at(int32_t x, int32_t y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
    uint8_t at(int32_t x, int32_t y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
    bool inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

// First differing pixel, for readable failures.
inline std::string first_difference(const Target& got, const Target& want) {
    for (int y = 0; y < want.h; y++)
        for (int x = 0; x < want.w; x++) {
            size_t i = size_t(y) * want.w + x;
            if (got.px[i] != want.px[i])
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                       std::to_string(got.px[i]) + ", expected " + std::to_string(want.px[i]);
        }
    return "";
}
#define EXPECT_SAME_PIXELS(got, want) EXPECT_EQ(first_difference(got, want), "")

struct Box {
    int32_t x0, y0, x1, y1;
    bool operator==(const Box&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Box& b) {
    return o << "(" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")";
}
inline Box drawn_box() { return {x0s, y0s, x1s, y1s}; }

struct Clip {
    int32_t x0, y0, x1, y1;  // x1, y1 exclusive
};

// A see-through table in which every (source, destination) pair gives a
// value that shows both, so a wrong operand or a missed pixel is seen.
inline uint8_t test_ghost(int s, int d) { return uint8_t((s * 7 + d * 13 + 5) & 255); }

// ---- Reference models, pixel by pixel ----

// Natural size: screen pixel (x0 + i, y0 + j) shows graph pixel i (w-1-i
// mirrored), j (h-1-j mirrored), inside the clip rectangle only.
inline void model_natural(Target& t, const Pic& g, int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t flags,
                          Clip c) {
    if (flags & 1) cx = g.w - 1 - cx;
    if (flags & 2) cy = g.h - 1 - cy;
    int64_t x0 = int64_t(x) - cx, y0 = int64_t(y) - cy;
    for (int j = 0; j < g.h; j++)
        for (int i = 0; i < g.w; i++) {
            int64_t sx = x0 + i, sy = y0 + j;
            if (sx < c.x0 || sx >= c.x1 || sy < c.y0 || sy >= c.y1) continue;
            uint8_t s = g.at((flags & 1) ? g.w - 1 - i : i, (flags & 2) ? g.h - 1 - j : j);
            uint8_t& d = t.at(int32_t(sx), int32_t(sy));
            if (flags & 4)
                d = test_ghost(s, d);
            else if (s)
                d = s;
        }
}

// Scaled: destination column i of the drawn width samples graph column
// (i * xstep) >> 8, or (w * 256 - 1 - i * xstep) >> 8 mirrored.
inline Box model_scaled(Target& t, const Pic& g, int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t size,
                        int32_t flags, Clip c) {
    if (flags & 1) cx = g.w - 1 - cx;
    if (flags & 2) cy = g.h - 1 - cy;
    int32_t x0 = x - cx * size / 100, y0 = y - cy * size / 100;
    int32_t ow = g.w * size / 100, oh = g.h * size / 100;
    Box box{x0, y0, x0 + ow - 1, y0 + oh - 1};
    if (ow < 1 || oh < 1) return box;
    int32_t xstep = int32_t(float(g.w * 256) / float(ow)), ystep = int32_t(float(g.h * 256) / float(oh));
    for (int j = 0; j < oh; j++)
        for (int i = 0; i < ow; i++) {
            int32_t sx = x0 + i, sy = y0 + j;
            if (sx < c.x0 || sx >= c.x1 || sy < c.y0 || sy >= c.y1) continue;
            int32_t u = (flags & 1) ? g.w * 256 - 1 - i * xstep : i * xstep;
            int32_t v = (flags & 2) ? g.h * 256 - 1 - j * ystep : j * ystep;
            uint8_t s = g.at(u >> 8, v >> 8);
            uint8_t& d = t.at(sx, sy);
            if (flags & 4)
                d = test_ghost(s, d);
            else if (s)
                d = s;
        }
    return box;
}

// Screen corners of a rotated graph, by the single-precision formula.
struct Corners {
    int32_t X[4], Y[4];
};
inline Corners rotated_corners(int32_t w, int32_t h, int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t angle,
                               int32_t size, int32_t flags) {
    Corners k;
    float scale = float(size) / 100.0f;
    float theta = float(double(float(angle)) / 57295.77951);
    int32_t gx[4] = {0, w - 1, w - 1, 0}, gy[4] = {0, 0, h - 1, h - 1};
    for (int c = 0; c < 4; c++) {
        int32_t dx = gx[c] - cx, dy = cy - gy[c];
        float d = float(std::sqrt(double(dx * dx + dy * dy))) * scale;
        float phi = (dx == 0 && dy == 0) ? theta : theta + float(std::atan2(double(dy), double(dx)));
        int32_t hx = int32_t(float(std::cos(double(phi))) * d);
        int32_t hy = int32_t(-float(std::sin(double(phi))) * d);
        k.X[c] = (flags & 1) ? x - hx : x + hx;
        k.Y[c] = (flags & 2) ? y - hy : y + hy;
    }
    return k;
}

// Rotated: the edge walk as defined, one row after another, in 32-bit
// arithmetic, for small graphs well inside the int16 range.
inline Box model_rotated(Target& t, const Pic& g, int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t angle,
                         int32_t size, int32_t flags, Clip c) {
    Corners k = rotated_corners(g.w, g.h, x, y, cx, cy, angle, size, flags);
    Box box{32767, 32767, -32768, -32768};
    for (int i = 0; i < 4; i++) {
        box.x0 = std::min(box.x0, k.X[i]);
        box.x1 = std::max(box.x1, k.X[i]);
        box.y0 = std::min(box.y0, k.Y[i]);
        box.y1 = std::max(box.y1, k.Y[i]);
    }
    int top = 0;
    while (k.Y[top] != box.y0) top++;
    const int32_t U[4] = {0, g.w * 65536 - 1, g.w * 65536 - 1, 0};
    const int32_t V[4] = {0, 0, g.h * 65536 - 1, g.h * 65536 - 1};
    // Per chain (0 left, walking backwards; 1 right, forwards).
    int cur[2] = {top, top}, ends[2] = {box.y0, box.y0};
    int32_t X[2] = {0, 0}, dX[2] = {0, 0}, u[2] = {0, 0}, v[2] = {0, 0}, du[2] = {0, 0}, dv[2] = {0, 0};
    for (int r = box.y0; r <= box.y1; r++) {
        for (int s = 0; s < 2; s++) {
            if (ends[s] != r) continue;
            int step = s == 0 ? 3 : 1;
            if (r < box.y1) {
                int a = cur[s];
                while (k.Y[(a + step) % 4] == r) a = (a + step) % 4;
                int b = (a + step) % 4;
                int rows = k.Y[b] - r;
                X[s] = k.X[a] * 65536;
                dX[s] = ((k.X[b] - k.X[a]) * 65536) / rows;
                if (dX[s] < 0) X[s] += 65535;
                u[s] = U[a];
                v[s] = V[a];
                du[s] = dv[s] = 0;
                bool along_u = (a == 0 && b == 1) || (a == 1 && b == 0) || (a == 2 && b == 3) || (a == 3 && b == 2);
                if (along_u)
                    du[s] = (U[b] > U[a] ? 1 : -1) * (g.w * 65536 / rows);
                else
                    dv[s] = (V[b] > V[a] ? 1 : -1) * (g.h * 65536 / rows);
                cur[s] = b;
                ends[s] = k.Y[b];
            } else {
                X[s] = k.X[cur[s]] * 65536;
                dX[s] = 0;
                u[s] = U[cur[s]];
                v[s] = V[cur[s]];
                du[s] = dv[s] = 0;
            }
        }
        int L = 0, R = 1;
        if (((flags & 1) != 0) != ((flags & 2) != 0)) L = 1, R = 0;
        if (r >= c.y0 && r < c.y1) {
            int xl = int16_t(X[L] >> 16), xr = int16_t(X[R] >> 16);
            if (xl < c.x1 && xr >= c.x0 && xl < xr) {
                int32_t pu = (u[R] - u[L]) / (xr - xl), pv = (v[R] - v[L]) / (xr - xl);
                int first = std::max(xl, c.x0), last = std::min(xr, c.x1 - 1);
                int32_t uu = u[L] + (first - xl) * pu, vv = v[L] + (first - xl) * pv;
                for (int px = first; px <= last; px++, uu += pu, vv += pv) {
                    uint8_t s = g.at(int16_t(uu >> 16), vv >> 16);
                    uint8_t& d = t.at(px, r);
                    if (flags & 4)
                        d = test_ghost(s, d);
                    else if (s)
                        d = s;
                }
            }
        }
        for (int s = 0; s < 2; s++) X[s] += dX[s], u[s] += du[s], v[s] += dv[s];
    }
    return box;
}

// ---- Fixture ----

class RenderTest : public ::testing::Test {
   protected:
    void SetUp() override {
        if (!allocate_memory(524288) || !alloc_colour_tables()) std::abort();
        ignore_errors = 0;
        nomitidos = 0;
        v_function = 0;
        clear_store();
        saved_ghost_ = ghost;
        table_.resize(65536);
        for (int s = 0; s < 256; s++)
            for (int d = 0; d < 256; d++) table_[size_t(s) * 256 + d] = test_ghost(s, d);
        ghost = table_.data();
        init_regions();
    }
    void TearDown() override {
        clear_store();
        ghost = saved_ghost_;
        if (aimed_) {
            copia = saved_copia_;
            vga_an = saved_an_;
            vga_al = saved_al_;
            aimed_ = false;
        }
        init_regions();
    }

    // Enters `p` as graph `code` of `file`, reference point (cx, cy) or,
    // with cx < 0, none (the centre is used).
    uint8_t* add_graph(int32_t file, int32_t code, const Pic& p, int32_t cx = -1, int32_t cy = -1) {
        if (!g[file].code_table) {
            g[file].code_table = static_cast<uint8_t**>(std::calloc(FPG_CODES, sizeof(uint8_t*)));
            tables_.push_back(g[file].code_table);
        }
        if (g[file].code_table[code]) std::abort();  // one graph per code in these tests
        uint8_t* r = alloc_map_record(p.w, p.h, cx >= 0 ? 1 : 0);
        if (!r) std::abort();
        if (cx >= 0) {
            uint16_t pt[2] = {uint16_t(cx), uint16_t(cy)};
            std::memcpy(graph_points(r), pt, 4);
        }
        std::memcpy(graph_pixels(r), p.px.data(), p.px.size());
        g[file].code_table[code] = r;
        added_.push_back({file, code});
        return r;
    }

    // Makes `t` the screen the blitter draws into, with the given clip.
    void aim_at(Target& t, Clip c) {
        if (!aimed_) {
            saved_copia_ = copia;
            saved_an_ = vga_an;
            saved_al_ = vga_al;
            aimed_ = true;
        }
        copia = t.px.data();
        vga_an = t.w;
        vga_al = t.h;
        clipx0 = c.x0;
        clipy0 = c.y0;
        clipx1 = c.x1;
        clipy1 = c.y1;
    }

    // Frees what this test entered and leaves the store empty.
    void clear_store() {
        for (auto [file, code] : added_) {
            free_map_record(g[file].code_table[code]);
            g[file].code_table[code] = nullptr;
        }
        added_.clear();
        for (uint8_t** t : tables_) std::free(t);
        tables_.clear();
        clear_graphics_tables();
    }

   private:
    std::vector<std::pair<int32_t, int32_t>> added_;
    std::vector<uint8_t**> tables_;
    std::vector<uint8_t> table_;
    uint8_t* saved_ghost_ = nullptr;
    uint8_t* saved_copia_ = nullptr;
    int32_t saved_an_ = 0, saved_al_ = 0;
    bool aimed_ = false;
};

}  // namespace rendertest
