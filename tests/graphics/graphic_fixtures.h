// Builders of small FPG, MAP and PCX files for the graphics tests and the
// fuzz seed generator. They write the formats from their field lists, not
// through the runtime's own writers, so a test compares two independent
// accounts of each layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace gfx {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void put32(Bytes& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; k++) b[at + k] = uint8_t(v >> (8 * k));
}
inline uint32_t get16(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8); }
inline int32_t get32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// A 6-bit palette in which colour i is (i % 64, (i * 5) % 64, 63 - i % 64),
// shifted by `seed` so two palettes can differ.
inline Bytes ramp_palette(int seed = 0) {
    Bytes p(768);
    for (int i = 0; i < 256; i++) {
        int c = (i + seed) & 255;
        p[3 * i] = uint8_t(c % 64);
        p[3 * i + 1] = uint8_t((c * 5) % 64);
        p[3 * i + 2] = uint8_t(63 - c % 64);
    }
    return p;
}

struct Point {
    uint16_t x, y;
};

struct Graph {
    int32_t code = 1;
    int32_t width = 1, height = 1;
    std::vector<Point> points;
    Bytes pixels;            // width * height unless a test damages it
    std::optional<int64_t> length;       // default: header, points and pixels exactly
    std::optional<int32_t> point_count;  // default: points.size()
};

inline Bytes graph_record(const Graph& gr) {
    size_t body = 64 + 4 * gr.points.size() + gr.pixels.size();
    Bytes r(body, 0);
    put32(r, 0, uint32_t(gr.code));
    put32(r, 4, uint32_t(gr.length.value_or(int64_t(body))));
    std::memcpy(&r[8], "description", 11);
    std::memcpy(&r[40], "file.map", 8);
    put32(r, 52, uint32_t(gr.width));
    put32(r, 56, uint32_t(gr.height));
    put32(r, 60, uint32_t(gr.point_count.value_or(int32_t(gr.points.size()))));
    for (size_t i = 0; i < gr.points.size(); i++) {
        put16(r, 64 + 4 * i, gr.points[i].x);
        put16(r, 66 + 4 * i, gr.points[i].y);
    }
    if (!gr.pixels.empty()) std::memcpy(&r[64 + 4 * gr.points.size()], gr.pixels.data(), gr.pixels.size());
    return r;
}

inline Bytes fpg_file(const Bytes& palette, const std::vector<Graph>& graphs) {
    Bytes f(1352, 0);
    const uint8_t magic[8] = {'f', 'p', 'g', 0x1A, 0x0D, 0x0A, 0x00, 0x00};
    std::memcpy(&f[0], magic, 8);
    std::memcpy(&f[8], palette.data(), 768);
    for (const Graph& gr : graphs) {
        Bytes r = graph_record(gr);
        f.insert(f.end(), r.begin(), r.end());
    }
    return f;
}

inline Bytes map_file(int32_t width, int32_t height, const Bytes& palette, const std::vector<Point>& points,
                      const Bytes& pixels) {
    Bytes f(1394, 0);
    const uint8_t magic[8] = {'m', 'a', 'p', 0x1A, 0x0D, 0x0A, 0x00, 0x00};
    std::memcpy(&f[0], magic, 8);
    put16(f, 8, uint32_t(width));
    put16(f, 10, uint32_t(height));
    put32(f, 12, 77);  // a code, which the reader ignores
    std::memcpy(&f[48], palette.data(), 768);
    put16(f, 1392, uint32_t(points.size()));
    for (const Point& p : points) {
        f.push_back(uint8_t(p.x));
        f.push_back(uint8_t(p.x >> 8));
        f.push_back(uint8_t(p.y));
        f.push_back(uint8_t(p.y >> 8));
    }
    f.insert(f.end(), pixels.begin(), pixels.end());
    return f;
}

// A PCX header for a picture from (xmin, ymin) to (xmax, ymax).
inline Bytes pcx_header(int xmin, int ymin, int xmax, int ymax, int bytes_per_line) {
    Bytes h(128, 0);
    h[0] = 10;
    h[1] = 5;
    h[2] = 1;
    h[3] = 8;
    put16(h, 4, uint32_t(xmin));
    put16(h, 6, uint32_t(ymin));
    put16(h, 8, uint32_t(xmax));
    put16(h, 10, uint32_t(ymax));
    h[65] = 1;
    put16(h, 66, uint32_t(bytes_per_line));
    return h;
}

// Header, run-length data as given, the marker 12 and an 8-bit palette.
inline Bytes pcx_file(int width, int height, int bytes_per_line, const Bytes& data, const Bytes& palette8) {
    Bytes f = pcx_header(0, 0, width - 1, height - 1, bytes_per_line);
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(12);
    f.insert(f.end(), palette8.begin(), palette8.end());
    return f;
}

// An 8-bit palette made of a 6-bit one (components times 4).
inline Bytes palette8_of(const Bytes& palette6) {
    Bytes p(768);
    for (int i = 0; i < 768; i++) p[i] = uint8_t(palette6[i] * 4);
    return p;
}

// Pixels with a little of everything: runs, single values, high colours.
inline Bytes pattern_pixels(int32_t width, int32_t height, uint32_t seed = 1) {
    Bytes p(size_t(width) * size_t(height));
    uint32_t s = seed;
    for (size_t i = 0; i < p.size(); i++) {
        s = s * 1103515245u + 12345u;
        // Long stretches of one value now and then, otherwise mixed values.
        p[i] = (s >> 28) < 6 && i > 0 ? p[i - 1] : uint8_t(s >> 16);
    }
    return p;
}

}  // namespace gfx
