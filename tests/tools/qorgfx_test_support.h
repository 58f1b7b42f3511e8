// qorgfx tests: small readers and writers of the graphic formats, written
// from their layouts (never by the code under test), test pictures, and a
// fixture that runs the tool in a folder of its own.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/run_util.h"

namespace qorgfx_test {

using Bytes = std::vector<uint8_t>;
using Palette = std::array<uint8_t, 768>;

// ---- Small readers and writers of the formats, written from their layouts ----

inline uint32_t le(const Bytes& b, size_t at, int n) {
    // Reads n bytes least significant first, through at(), so a read past the end throws instead
    // of running off: bytes 0x34 0x12 give 0x1234.
    uint32_t v = 0;
    for (int k = n - 1; k >= 0; k--) v = v << 8 | b.at(at + size_t(k));
    return v;
}
// Appends the low n bytes of v, least significant first, the inverse of le().
inline void put_le(Bytes& b, uint32_t v, int n) {
    for (int k = 0; k < n; k++) b.push_back(uint8_t(v >> (8 * k)));
}

struct Picture {
    int w = 0, h = 0;
    Bytes px;
    Palette pal{};  // 6-bit components
};

// Three letters then 0x1A 0x0D 0x0A 0x00, seven bytes; the MAP and palette writers add one more
// byte to make an 8-byte start.
inline Bytes magic(const char* t) { return {uint8_t(t[0]), uint8_t(t[1]), uint8_t(t[2]), 0x1A, 0x0D, 0x0A, 0x00}; }

// Layout written: width at 8, height at 10, a 4-byte 1 at 12, zeros to 48, the 768-byte palette,
// zeros to 1392, a 2-byte count of 0, then the pixels row by row.
inline Bytes make_map(const Picture& p) {
    Bytes b = magic("map");
    b.push_back(0);
    put_le(b, uint32_t(p.w), 2);
    put_le(b, uint32_t(p.h), 2);
    put_le(b, 1, 4);
    b.resize(48, 0);
    b.insert(b.end(), p.pal.begin(), p.pal.end());
    b.resize(1392, 0);
    put_le(b, 0, 2);
    b.insert(b.end(), p.px.begin(), p.px.end());
    return b;
}

// A palette file: magic, version 0, 768 bytes of 6-bit components.
inline Bytes make_pal(const Palette& pal) {
    Bytes b = magic("pal");
    // The palette starts at byte 8, so the file is 776 bytes long.
    b.resize(8 + 768, 0);
    std::copy(pal.begin(), pal.end(), b.begin() + 8);
    return b;
}

inline Picture parse_map(const Bytes& b) {
    Picture p;
    EXPECT_TRUE(std::equal(b.begin(), b.begin() + 7, magic("map").begin()));
    p.w = int(le(b, 8, 2));
    p.h = int(le(b, 10, 2));
    std::copy(b.begin() + 48, b.begin() + 48 + 768, p.pal.begin());
    // The 2-byte count at 1392 says how many 4-byte entries to skip before the pixels; everything
    // after them is taken as pixel data.
    size_t n = le(b, 1392, 2);
    size_t at = 1394 + 4 * n;
    p.px.assign(b.begin() + long(at), b.end());
    return p;
}

// PCX: header, run-length data (runs 0xC0 + n), marker 12, 8-bit palette.
inline Picture parse_pcx(const Bytes& b, Bytes* raw_palette = nullptr) {
    Picture p;
    // Checks the fixed header bytes: 10 at 0, run-length encoding 1 at 2, 8 bits at 3 and one
    // plane at 65.
    EXPECT_EQ(b.at(0), 10);
    EXPECT_EQ(b.at(2), 1);
    EXPECT_EQ(b.at(3), 8);
    EXPECT_EQ(b.at(65), 1);
    // The header stores the last column and row, not the size, so the size is max - min + 1: 0 and
    // 66 give width 67.
    p.w = int(le(b, 8, 2)) - int(le(b, 4, 2)) + 1;
    p.h = int(le(b, 10, 2)) - int(le(b, 6, 2)) + 1;
    size_t i = 128;
    while (p.px.size() < size_t(p.w * p.h)) {
        uint8_t c = b.at(i++);
        // A byte with both top bits set is a run of (c & 0x3F) copies of the next byte, e.g. 0xC5
        // 0x07 gives five 7s, so a single pixel of 0xC0 or more must be written as a run of one.
        if ((c & 0xC0) == 0xC0) p.px.insert(p.px.end(), c & 0x3F, b.at(i++));
        else p.px.push_back(c);
    }
    // The loop stops once w * h pixels are collected, so a run that crosses the picture's end
    // leaves too many and fails here.
    EXPECT_EQ(p.px.size(), size_t(p.w * p.h)) << "no run crosses the end of the picture";
    EXPECT_EQ(b.at(i), 12) << "palette marker";
    // After marker 12 exactly 768 palette bytes must end the file; they are 8-bit and shifted down
    // by 2 into p.pal.
    EXPECT_EQ(b.size(), i + 1 + 768);
    for (int k = 0; k < 768; k++) p.pal[size_t(k)] = uint8_t(b.at(i + 1 + size_t(k)) >> 2);
    if (raw_palette) raw_palette->assign(b.begin() + long(i) + 1, b.end());
    return p;
}

// An uncompressed bottom-up BMP with `bits` per pixel (8: palette of
// 256 entries, 8-bit components; 24: the palette colours themselves).
inline Bytes make_bmp(const Picture& p, const std::array<uint8_t, 768>& pal8, int bits = 8) {
    // Row bytes round up to 4: width 5 gives 8 at 8 bits and 15 rounded to 16 at 24 bits.
    const int row = ((p.w * bits / 8) + 3) & ~3;
    const uint32_t pal_bytes = bits == 8 ? 1024 : 0;
    const uint32_t offset = 14 + 40 + pal_bytes;
    Bytes b = {'B', 'M'};
    put_le(b, offset + uint32_t(row * p.h), 4);
    put_le(b, 0, 4);
    put_le(b, offset, 4);
    put_le(b, 40, 4);
    put_le(b, uint32_t(p.w), 4);
    put_le(b, uint32_t(p.h), 4);
    put_le(b, 1, 2);
    put_le(b, uint32_t(bits), 2);
    put_le(b, 0, 4);  // no compression
    put_le(b, uint32_t(row * p.h), 4);
    put_le(b, 2835, 4);
    put_le(b, 2835, 4);
    put_le(b, bits == 8 ? 256 : 0, 4);
    put_le(b, 0, 4);
    if (bits == 8)
        for (int i = 0; i < 256; i++) b.insert(b.end(), {pal8[3 * i + 2], pal8[3 * i + 1], pal8[3 * i], 0});
    for (int y = p.h - 1; y >= 0; y--) {
        Bytes line;
        for (int x = 0; x < p.w; x++) {
            uint8_t v = p.px[size_t(y * p.w + x)];
            if (bits == 8) line.push_back(v);
            else line.insert(line.end(), {pal8[3 * v + 2], pal8[3 * v + 1], pal8[3 * v]});
        }
        line.resize(size_t(row), 0);
        b.insert(b.end(), line.begin(), line.end());
    }
    return b;
}

inline Picture parse_bmp(const Bytes& b, Palette* pal8 = nullptr) {
    Picture p;
    EXPECT_EQ(b.at(0), 'B');
    // Only 8-bit pictures are read; the row stride below assumes one byte per pixel.
    EXPECT_EQ(le(b, 28, 2), 8u) << "8 bits per pixel";
    const uint32_t offset = le(b, 10, 4), header = le(b, 14, 4);
    p.w = int(le(b, 18, 4));
    int32_t h = int32_t(le(b, 22, 4));
    const bool bottom_up = h > 0;
    p.h = bottom_up ? h : -h;
    // A colours-used field of 0 means a full 256-entry palette.
    uint32_t colours = le(b, 46, 4);
    if (colours == 0) colours = 256;
    for (uint32_t i = 0; i < colours; i++) {
        size_t at = 14 + header + 4 * i;
        for (int k = 0; k < 3; k++) {
            // Entries are stored blue, green, red, so index 2 - k puts them back as red, green,
            // blue before the shift to 6 bits.
            uint8_t v = b.at(at + size_t(2 - k));
            p.pal[3 * i + size_t(k)] = uint8_t(v >> 2);
            if (pal8) (*pal8)[3 * i + size_t(k)] = v;
        }
    }
    const int row = (p.w + 3) & ~3;
    p.px.resize(size_t(p.w * p.h));
    for (int y = 0; y < p.h; y++) {
        // Bottom-up files keep the picture's last row first, so output row y reads stored row h -
        // 1 - y; top-down files read row y.
        size_t src = offset + size_t(row) * size_t(bottom_up ? p.h - 1 - y : y);
        std::copy(b.begin() + long(src), b.begin() + long(src) + p.w, p.px.begin() + long(y * p.w));
    }
    return p;
}

struct FpgRecord {
    int32_t code, length;
    std::string description, name;
    Picture pic;
    std::vector<std::pair<int, int>> points;
};

inline std::vector<FpgRecord> parse_fpg(const Bytes& b, Palette& pal) {
    EXPECT_TRUE(std::equal(b.begin(), b.begin() + 7, magic("fpg").begin()));
    // The palette is bytes 8..775, and the first record starts at 1352.
    std::copy(b.begin() + 8, b.begin() + 776, pal.begin());
    std::vector<FpgRecord> out;
    // Each record holds code at 0, length at 4, a zero-terminated description at 8 and name at 40,
    // width at 52, height at 56, a point count at 60, then 4-byte points and the pixels.
    for (size_t at = 1352; at < b.size();) {
        FpgRecord r;
        r.code = int32_t(le(b, at, 4));
        r.length = int32_t(le(b, at + 4, 4));
        r.description = std::string(reinterpret_cast<const char*>(&b[at + 8]));
        r.name = std::string(reinterpret_cast<const char*>(&b[at + 40]));
        r.pic.w = int(le(b, at + 52, 4));
        r.pic.h = int(le(b, at + 56, 4));
        int n = int(le(b, at + 60, 4));
        for (int i = 0; i < n; i++)
            r.points.push_back({int(le(b, at + 64 + 4 * size_t(i), 2)), int(le(b, at + 66 + 4 * size_t(i), 2))});
        size_t px = at + 64 + 4 * size_t(n);
        r.pic.px.assign(b.begin() + long(px), b.begin() + long(px) + r.pic.w * r.pic.h);
        // The length must equal 64 + 4 * points + pixels: a 9 x 4 graph with 2 points is 64 + 8 +
        // 36 = 108, and the loop steps forward by it.
        EXPECT_EQ(size_t(r.length), 64 + 4 * size_t(n) + r.pic.px.size());
        out.push_back(r);
        at += size_t(r.length);
    }
    return out;
}

// ---- Test pictures ----

// Odd width, rows with runs longer than 63, runs across row ends, values
// below and above 64, transparent pixels.
inline Picture pattern(int w, int h, int seed) {
    Picture p;
    p.w = w;
    p.h = h;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // Every third row is one value, 200 + seed; the others vary with x and y, and pixels
            // with (x + y) % 11 == 0 are forced to 0, the transparent index.
            uint8_t v = y % 3 == 0 ? uint8_t(200 + seed) : uint8_t((x * 7 + y * 13 + seed) % 256);
            if ((x + y) % 11 == 0) v = 0;
            p.px.push_back(v);
        }
    // The modulo keeps each component within 6 bits, 0..63.
    for (int i = 0; i < 768; i++) p.pal[size_t(i)] = uint8_t((i * 5 + seed * 3) % 64);
    return p;
}

inline Palette to8(const Palette& six) {
    Palette p;
    // Times 4 maps 6-bit components to 8-bit ones: 63 becomes 252.
    for (int i = 0; i < 768; i++) p[size_t(i)] = uint8_t(six[size_t(i)] * 4);
    return p;
}

// Nearest colour among 1..255 by squared distance, lowest index on ties.
inline uint8_t nearest(const Palette& pal, const uint8_t* c) {
    // Index 0 is never chosen, so a visible pixel never turns transparent; index 1 always beats
    // the starting distance, so best never stays -1.
    int best = -1, best_d = 1 << 30;
    for (int i = 1; i < 256; i++) {
        int d = 0;
        for (int k = 0; k < 3; k++) d += (pal[size_t(3 * i + k)] - c[k]) * (pal[size_t(3 * i + k)] - c[k]);
        // The strict < keeps the first index reached on equal distances.
        if (d < best_d) best_d = d, best = i;
    }
    return uint8_t(best);
}

// Gives each test a fresh directory named after it, runs the tool there and reads and writes its
// files by name; a failed write stops the test.
class Qorgfx : public ::testing::Test {
   protected:
    void SetUp() override {
        dir = e2e::fresh_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_FALSE(dir.empty());
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    e2e::RunResult gfx(std::vector<std::string> args) {
        args.insert(args.begin(), QORGFX_BIN);
        return e2e::run(args, {}, dir);
    }
    void put(const std::string& name, const Bytes& b) {
        ASSERT_TRUE(e2e::write_file(path(name), std::string(b.begin(), b.end())));
    }
    Bytes get(const std::string& name) {
        std::string s = e2e::read_file(path(name));
        return Bytes(s.begin(), s.end());
    }
    bool exists(const std::string& name) {
        struct stat st;
        return stat(path(name).c_str(), &st) == 0;
    }
    std::string dir;
};

// Compares size, pixels and palette of two pictures, each as a separate expectation so every
// difference is reported.
inline void expect_same(const Picture& a, const Picture& b) {
    EXPECT_EQ(a.w, b.w);
    EXPECT_EQ(a.h, b.h);
    EXPECT_EQ(a.px, b.px);
    EXPECT_EQ(a.pal, b.pal);
}

}  // namespace qorgfx_test
