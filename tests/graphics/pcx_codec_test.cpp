// Run-length coding of PCX pictures: what the writer emits for each kind of
// run, and how the reader rebuilds pictures, padded scanlines and damaged
// data included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/graphic_formats.h"
#include "tests/graphics/graphic_fixtures.h"

using namespace qor;
using gfx::Bytes;

namespace {

Bytes encode(const Bytes& pixels, int32_t w, int32_t h) {
    Bytes out(2 * pixels.size() + 1);
    out.resize(pcx_encode(pixels.data(), w, h, out.data()));
    return out;
}

Bytes repeat(size_t n, uint8_t v) { return Bytes(n, v); }

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct EncodeCase {
    std::string what;
    int32_t w, h;
    Bytes pixels, expected;
};

TEST(PcxEncode, RunsAsTheWriterEmitsThem) {
    const EncodeCase cases[] = {
        {"one pixel of a high colour is escaped", 1, 1, {200}, {0xC1, 0xC8}},
        {"one pixel below 64 is itself", 1, 1, {63}, {63}},
        {"64 is the first escaped single", 1, 1, {64}, {0xC1, 64}},
        {"a row of 100 splits 63 + 37", 100, 1, repeat(100, 5), {0xFF, 5, 0xE5, 5}},
        {"exactly 63 is one run", 63, 1, repeat(63, 9), {0xFF, 9}},
        {"64 leaves a single of 1", 64, 1, repeat(64, 9), {0xFF, 9, 9}},
        {"runs stop at the end of each row", 3, 2, repeat(6, 7), {0xC3, 7, 0xC3, 7}},
        {"a row end splits even a short run", 2, 2, {1, 1, 1, 2}, {0xC2, 1, 1, 2}},
        {"changes of value end runs", 5, 1, {0, 0, 200, 200, 0}, {0xC2, 0, 0xC2, 200, 0}},
        {"0xC0 and up as single values", 3, 1, {0xC0, 0xFF, 0x3F}, {0xC1, 0xC0, 0xC1, 0xFF, 0x3F}},
    };
    for (const EncodeCase& c : cases) EXPECT_EQ(encode(c.pixels, c.w, c.h), c.expected) << c.what;
}

TEST(PcxEncode, WorstCaseFitsTwiceThePixels) {
    // Alternating high values can't be merged: two bytes each.
    Bytes px(4 * 5);
    for (size_t i = 0; i < px.size(); i++) px[i] = uint8_t(i % 2 ? 250 : 251);
    Bytes out = encode(px, 4, 5);
    EXPECT_EQ(out.size(), 2 * px.size());
}

// Decodes `data` into a w x h picture; `complete` and the bytes consumed.
struct Decoded {
    Bytes pixels;
    PcxDecoded d;
};
Decoded decode(const Bytes& data, int32_t w, int32_t h, int32_t bpl) {
    Decoded r;
    // Guard bytes around the picture show any write outside it.
    Bytes buf(size_t(w) * size_t(h) + 32, 0xEE);
    r.d = pcx_decode(data.data(), data.size(), buf.data() + 16, w, h, bpl, 1);
    for (int k = 0; k < 16; k++) {
        EXPECT_EQ(buf[k], 0xEE) << "written before the picture";
        EXPECT_EQ(buf[buf.size() - 1 - k], 0xEE) << "written after the picture";
    }
    r.pixels.assign(buf.begin() + 16, buf.end() - 16);
    return r;
}

TEST(PcxDecode, RoundTripsWhatTheEncoderWrites) {
    const int32_t sizes[][2] = {{1, 1}, {7, 3}, {64, 2}, {130, 5}, {1, 200}};
    for (auto [w, h] : sizes) {
        Bytes px = gfx::pattern_pixels(w, h, uint32_t(w * 31 + h));
        Bytes data = encode(px, w, h);
        data.push_back(12);  // the marker ends the picture
        Decoded r = decode(data, w, h, w);
        EXPECT_TRUE(r.d.complete) << w << "x" << h;
        EXPECT_EQ(r.d.consumed, data.size()) << "the marker is consumed, the palette follows";
        EXPECT_EQ(r.pixels, px) << w << "x" << h;
    }
}

TEST(PcxDecode, PaddedScanlinesLoseTheirPadByte) {
    // Width 3, 4 bytes per line: the pad byte rides in each line's last run
    // (line 1), or is a run of its own (line 2) that then writes nothing.
    Bytes data = {0xC4, 7,        // line 1: 7 7 7 + pad
                  1, 2, 3, 0x2A,  // line 2: 1 2 3, pad 0x2A alone
                  12};
    Decoded r = decode(data, 3, 2, 4);
    EXPECT_TRUE(r.d.complete);
    EXPECT_EQ(r.pixels, (Bytes{7, 7, 7, 1, 2, 3}));
}

TEST(PcxDecode, RunShorterThanThePaddingWritesNothing) {
    // Width 2 with 4 bytes per line: 2 pad bytes. Line 1 ends with a run of
    // one, which the padding would take below zero: it must write nothing
    // (a wrapped count would fill the rest of the picture with 0x31).
    Bytes data = {1, 2, 0x30, 0x31,  // line 1, badly padded
                  0xC4, 7,           // line 2: 7 7 + pad
                  12};
    Decoded r = decode(data, 2, 2, 4);
    EXPECT_TRUE(r.d.complete);
    EXPECT_EQ(r.pixels, (Bytes{1, 2, 0x30, 7}));
}

TEST(PcxDecode, RunPastTheLastLineIsCut) {
    // 2x2 picture: the second run of 3 goes one past the 4 bytes wanted
    // and writes only 2; no marker is needed after it.
    Bytes data = {0xC2, 5, 0xC3, 6};
    Decoded r = decode(data, 2, 2, 2);
    EXPECT_TRUE(r.d.complete);
    EXPECT_EQ(r.d.consumed, 4u);
    EXPECT_EQ(r.pixels, (Bytes{5, 5, 6, 6}));
}

TEST(PcxDecode, DataEndingEarlyIsIncomplete) {
    const Bytes cases[] = {
        {},                // nothing at all
        {0xC3, 5},         // 3 of the 4 bytes of a 2x2 picture
        {0xC2, 5, 0xC2},   // a run without its value
    };
    for (const Bytes& data : cases) {
        Decoded r = decode(data, 2, 2, 2);
        EXPECT_FALSE(r.d.complete) << data.size() << " bytes";
        EXPECT_LE(r.d.consumed, data.size());
    }
}

TEST(PcxDecode, RunsCrossingLinesNeverWriteOutside) {
    // Width 1 with 3 bytes per line: every long run crosses line ends, the
    // position never meets the line length exactly, so no pad is dropped
    // and the values would overflow a picture of 1 x 4 pixels.
    Bytes data = cat({{0xC5, 1, 0xC7, 2}, {12}});
    Decoded r = decode(data, 1, 4, 3);
    EXPECT_TRUE(r.d.complete);
    EXPECT_EQ(r.pixels, (Bytes{1, 1, 1, 1}));
}

}  // namespace
