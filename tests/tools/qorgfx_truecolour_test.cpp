// qorgfx on pictures made by another program (ImageMagick): PNG of every
// colour type, BMP of every depth, true-colour PCX, the alpha rule, the
// palette one FPG shares, and the files it refuses. What ImageMagick wrote
// is checked in the files' headers, so each case is the kind it claims.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/tools/qorgfx_test_support.h"

namespace {

using namespace qorgfx_test;

const char* const MAGICK = "/usr/bin/convert";

struct Rgba {
    int w = 0, h = 0;
    Bytes px;  // 4 bytes a pixel
    const uint8_t* at(size_t i) const { return &px[4 * i]; }
};

// A picture of few colours (so a palette can hold them exactly: 7, or 40
// for a BMP of 8 bits), with opaque black, white, alpha just under and at
// the threshold, and full transparency.
Rgba sample(int w, int h, bool graded_alpha, int colour_count = 7) {
    Rgba s{w, h, {}};
    static const uint8_t base[][3] = {{0, 0, 0},     {255, 255, 255}, {255, 0, 0},  {0, 200, 40},
                                      {20, 60, 240}, {128, 128, 128}, {252, 128, 4}};
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const int i = (x + 2 * y) % colour_count;
            const uint8_t more[3] = {uint8_t(i * 53), uint8_t(i * 97), uint8_t(i * 31)};
            const uint8_t* c = i < 7 ? base[i] : more;
            uint8_t a = 255;
            if ((x * 3 + y) % 5 == 0) a = 0;
            if (graded_alpha && (x + y) % 4 == 1) a = (x % 2) ? 127 : 128;
            s.px.insert(s.px.end(), {c[0], c[1], c[2], a});
        }
    return s;
}

class Truecolour : public Qorgfx {
   protected:
    void put_raw(const std::string& name, const Rgba& s) { put(name, s.px); }
    // Runs ImageMagick in the test's folder; fails the test if it fails.
    void magick(std::vector<std::string> args) {
        args.insert(args.begin(), MAGICK);
        auto r = e2e::run(args, {}, dir);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // ImageMagick's own decoding of a file, as 8-bit RGBA.
    Rgba decoded(const std::string& name, int w, int h) {
        magick({name, "-depth", "8", "rgba:" + name + ".rgba"});
        return Rgba{w, h, get(name + ".rgba")};
    }
    Picture to_pcx(const std::string& in) {
        auto r = gfx({"convert", in, in + ".pcx"});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.status == 0 ? parse_pcx(get(in + ".pcx")) : Picture{};
    }
};

// Each pixel shows its source colour in 6 bits, and the alpha rule holds:
// below 128 is colour 0, everything else is another colour.
void expect_pixels(const Picture& got, const Rgba& src) {
    ASSERT_EQ(got.w, src.w);
    ASSERT_EQ(got.h, src.h);
    for (size_t i = 0; i < got.px.size(); i++) {
        const uint8_t* s = src.at(i);
        if (s[3] < 128) {
            ASSERT_EQ(got.px[i], 0) << "pixel " << i << " alpha " << int(s[3]);
            continue;
        }
        ASSERT_NE(got.px[i], 0) << "opaque pixel " << i << " alpha " << int(s[3]) << " took colour 0";
        for (int k = 0; k < 3; k++)
            ASSERT_EQ(got.pal[3 * size_t(got.px[i]) + size_t(k)], s[k] >> 2) << "pixel " << i << " component " << k;
    }
}

TEST_F(Truecolour, PngOfEveryColourTypeAndDepth) {
    struct Case {
        const char* name;
        std::vector<std::string> options;  // between the raw source and the output
        int colour_type, bit_depth, interlace;
        bool graded_alpha, grey;
    };
    // Files without an alpha channel may still mark one colour transparent
    // (ImageMagick writes such a chunk for the sample's transparent pixels):
    // ImageMagick's own decoding says which pixels are.
    const Case cases[] = {
        {"rgb", {"PNG24:"}, 2, 8, 0, false, false},
        {"rgba", {"PNG32:"}, 6, 8, 0, true, false},
        {"rgb16", {"PNG48:"}, 2, 16, 0, false, false},
        {"rgb16_no_gamma", {"-define", "png:exclude-chunk=gAMA,sRGB,cHRM", "PNG48:"}, 2, 16, 0, false, false},
        {"rgba16", {"PNG64:"}, 6, 16, 0, true, false},
        {"palette", {"PNG8:"}, 3, 8, 0, false, false},
        {"interlaced", {"-interlace", "PNG", "PNG32:"}, 6, 8, 1, true, false},
        {"grey", {"-colorspace", "Gray", "-define", "png:color-type=0", "-define", "png:bit-depth=8", "PNG:"}, 0, 8,
         0, false, true},
        {"grey_alpha", {"-colorspace", "Gray", "-define", "png:color-type=4", "PNG:"}, 4, 8, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string raw = std::string(c.name) + ".rgba", png = std::string(c.name) + ".png";
        put_raw(raw, sample(13, 6, c.graded_alpha));
        std::vector<std::string> args = {"-size", "13x6", "-depth", "8", "rgba:" + raw};
        args.insert(args.end(), c.options.begin(), c.options.end() - 1);
        args.push_back(c.options.back() + png);
        magick(args);
        Bytes file = get(png);
        ASSERT_GE(file.size(), 33u);
        ASSERT_EQ(file[24], c.bit_depth);
        ASSERT_EQ(file[25], c.colour_type);
        ASSERT_EQ(file[28], c.interlace);
        // What the file holds, by ImageMagick's reading of it; a file
        // without alpha is opaque throughout.
        Rgba src = decoded(png, 13, 6);
        expect_pixels(to_pcx(png), src);
        if (c.grey) {
            for (size_t i = 0; i < 13 * 6; i++) ASSERT_EQ(src.at(i)[0], src.at(i)[2]);
        }
        if (c.graded_alpha) {
            bool half = false;  // alpha 127 and 128 both reached the file
            for (size_t i = 0; i < 13 * 6; i++) half = half || src.at(i)[3] == 127;
            EXPECT_TRUE(half);
        }
    }
}

// The same through a palette file whose colour 0 is black: opaque black
// must not become transparent, but the nearest of the other colours.
TEST_F(Truecolour, OpaqueBlackNeverTakesColourZero) {
    put_raw("s.rgba", sample(9, 4, true));
    magick({"-size", "9x4", "-depth", "8", "rgba:s.rgba", "PNG32:s.png"});
    Palette pal{};  // colour 0 and 1 black, 2 white, the rest grey
    for (int i = 2; i < 256; i++) pal[3 * size_t(i)] = pal[3 * size_t(i) + 1] = pal[3 * size_t(i) + 2] = 63;
    put("p.pal", make_pal(pal));
    auto r = gfx({"fpg", "o.fpg", "--palette", "p.pal", "1=s.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    Palette got;
    auto recs = parse_fpg(get("o.fpg"), got);
    EXPECT_EQ(got, pal);
    ASSERT_EQ(recs.size(), 1u);
    Rgba src = decoded("s.png", 9, 4);
    for (size_t i = 0; i < recs[0].pic.px.size(); i++) {
        const uint8_t* s = src.at(i);
        const uint8_t six[3] = {uint8_t(s[0] >> 2), uint8_t(s[1] >> 2), uint8_t(s[2] >> 2)};
        const uint8_t want = s[3] < 128 ? 0 : nearest(pal, six);
        ASSERT_EQ(recs[0].pic.px[i], want) << "pixel " << i;
    }
}

TEST_F(Truecolour, BmpOfEveryDepth) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int bits, compression;
        bool graded_alpha;
        int colours;
    };
    const Case cases[] = {
        {"bgr24", {"-alpha", "off", "BMP3:"}, 24, 0, false, 7},
        {"bgra32", {"BMP:"}, 32, 3, true, 7},
        {"rgb565", {"-alpha", "off", "-define", "bmp:subtype=RGB565", "BMP:"}, 16, 3, false, 7},
        {"index8", {"-alpha", "off", "-type", "Palette", "-compress", "None", "BMP3:"}, 8, 0, false, 40},
        {"rle8", {"-alpha", "off", "-type", "Palette", "-compress", "RLE", "BMP3:"}, 8, 1, false, 40},
        {"index4", {"-alpha", "off", "-type", "Palette", "BMP3:"}, 4, 0, false, 7},
        {"index1", {"-alpha", "off", "-monochrome", "BMP3:"}, 1, 0, false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string raw = std::string(c.name) + ".rgba", bmp = std::string(c.name) + ".bmp";
        put_raw(raw, sample(11, 5, c.graded_alpha, c.colours));
        std::vector<std::string> args = {"-size", "11x5", "-depth", "8", "rgba:" + raw};
        args.insert(args.end(), c.options.begin(), c.options.end() - 1);
        args.push_back(c.options.back() + bmp);
        magick(args);
        Bytes file = get(bmp);
        ASSERT_EQ(le(file, 28, 2), uint32_t(c.bits));
        ASSERT_EQ(le(file, 30, 4), uint32_t(c.compression));
        Rgba src = decoded(bmp, 11, 5);
        Picture got = to_pcx(bmp);
        if (c.bits > 8) {
            expect_pixels(got, src);
            continue;
        }
        // A BMP with a palette keeps its indices (index 0 is the
        // transparent one, as in every indexed file) and its colours.
        ASSERT_EQ(got.w, 11);
        ASSERT_EQ(got.h, 5);
        for (size_t i = 0; i < got.px.size(); i++) {
            ASSERT_LT(got.px[i], 1 << c.bits);
            for (int k = 0; k < 3; k++)
                ASSERT_EQ(got.pal[3 * size_t(got.px[i]) + size_t(k)], src.at(i)[k] >> 2) << "pixel " << i;
        }
    }
}

// Run-length BMP by hand, with what ImageMagick does not write: RLE4,
// literal runs of odd length (padded), a delta that skips pixels, an early
// end of line; skipped pixels are colour 0.
TEST_F(Truecolour, RunLengthBmpWithDeltasAndEndsOfLine) {
    auto bmp = [](int bits, const Bytes& data, int w, int h) {
        const int colours = 1 << bits;
        Bytes b = {'B', 'M'};
        const uint32_t offset = 54 + 4 * uint32_t(colours);
        put_le(b, offset + uint32_t(data.size()), 4);
        put_le(b, 0, 4);
        put_le(b, offset, 4);
        put_le(b, 40, 4);
        put_le(b, uint32_t(w), 4);
        put_le(b, uint32_t(h), 4);
        put_le(b, 1, 2);
        put_le(b, uint32_t(bits), 2);
        put_le(b, bits == 8 ? 1 : 2, 4);
        put_le(b, uint32_t(data.size()), 4);
        put_le(b, 0, 16);
        for (int i = 0; i < colours; i++) b.insert(b.end(), {uint8_t(i), uint8_t(2 * i), uint8_t(4 * i), 0});
        b.insert(b.end(), data.begin(), data.end());
        return b;
    };
    struct Case {
        const char* name;
        int bits;
        Bytes data;
        std::vector<uint8_t> want;  // 6 x 3, top row first
    };
    const Case cases[] = {
        // Bottom row: run of 3 x 5, literal 7 8 9 (odd, padded). Middle
        // row: run of 2 x 4, end of line. Top row: delta (+2, +0), run of 4 x 1.
        {"rle8", 8, {3, 5, 0, 3, 7, 8, 9, 0, 0, 0, 2, 4, 0, 0, 0, 2, 2, 0, 4, 1, 0, 1},
         {0, 0, 1, 1, 1, 1, /**/ 4, 4, 0, 0, 0, 0, /**/ 5, 5, 5, 7, 8, 9}},
        // RLE4: a run alternates its two indices. Bottom row: 5 x (1, 2),
        // end of line; middle row: end of line at once; top row: delta
        // (+1, +0), a literal of 3 indices in 2 bytes, a run of 2 x 15.
        {"rle4", 4, {5, 0x12, 0, 0, 0, 0, 0, 2, 1, 0, 0, 3, 0xAB, 0xC0, 2, 0xFF, 0, 1},
         {0, 10, 11, 12, 15, 15, /**/ 0, 0, 0, 0, 0, 0, /**/ 1, 2, 1, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(std::string(c.name) + ".bmp", bmp(c.bits, c.data, 6, 3));
        Picture got = to_pcx(std::string(c.name) + ".bmp");
        EXPECT_EQ(got.px, c.want);
        EXPECT_EQ(got.pal[3 * 9], (4 * 9) >> 2) << "the palette came along";
    }
}

// Bit-field masks of any width, and an empty one (which reads as 0: it once
// divided by zero).
TEST_F(Truecolour, BitFieldMasksOfAnyWidth) {
    Bytes b = {'B', 'M'};
    put_le(b, 54 + 12 + 4, 4);
    put_le(b, 0, 4);
    put_le(b, 54 + 12, 4);
    put_le(b, 40, 4);
    put_le(b, 2, 4);  // 2 x 1
    put_le(b, 1, 4);
    put_le(b, 1, 2);
    put_le(b, 16, 2);
    put_le(b, 3, 4);  // bit fields
    put_le(b, 4, 4);
    put_le(b, 0, 16);
    put_le(b, 0, 4);       // red: no bits
    put_le(b, 0x7FE0, 4);  // green: 10 bits
    put_le(b, 0x001F, 4);  // blue: 5 bits
    put_le(b, 0xFFFF, 2);
    put_le(b, 0x4210, 2);
    put("fields.bmp", b);
    Picture got = to_pcx("fields.bmp");
    ASSERT_EQ(got.px.size(), 2u);
    const uint8_t want[2][3] = {{0, 63, 63}, {0, (0x210 >> 2) >> 2, (16 * 255 / 31) >> 2}};
    for (int i = 0; i < 2; i++) {
        ASSERT_NE(got.px[size_t(i)], 0);
        for (int k = 0; k < 3; k++) EXPECT_EQ(got.pal[3 * size_t(got.px[size_t(i)]) + size_t(k)], want[i][k]) << i;
    }
}

// Three planes of colour, or four with alpha.
TEST_F(Truecolour, PcxOfTwentyFourAndThirtyTwoBits) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int planes;
        bool graded_alpha;
    };
    const Case cases[] = {{"rgb", {"-alpha", "off"}, 3, false}, {"rgba", {}, 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string raw = std::string(c.name) + ".rgba", pcx = std::string(c.name) + ".pcx";
        put_raw(raw, sample(15, 7, c.graded_alpha));
        std::vector<std::string> args = {"-size", "15x7", "-depth", "8", "rgba:" + raw};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("PCX:" + pcx);
        magick(args);
        Bytes file = get(pcx);
        ASSERT_EQ(file.at(3), 8);
        ASSERT_EQ(file.at(65), c.planes);
        expect_pixels(to_pcx(pcx), decoded(pcx, 15, 7));
    }
}

// Pictures of different colours in one FPG share a palette that keeps
// each picture's colours close: a red ball stays red beside a blue sky
// gradient and a green plasma (together far more than 255 colours), and
// beside a MAP of another palette.
TEST_F(Truecolour, OneFpgPaletteKeepsEveryPicturesColours) {
    magick({"-size", "40x40", "xc:none", "-fill", "red", "-draw", "circle 20,20 20,4", "PNG32:ball.png"});
    magick({"-size", "64x48", "gradient:skyblue-navy", "PNG24:sky.png"});
    magick({"-seed", "7", "-size", "48x48", "plasma:green-yellow", "PNG24:grass.png"});
    Picture yellow = pattern(8, 8, 1);
    for (int i = 0; i < 256; i++) yellow.pal[3 * size_t(i)] = yellow.pal[3 * size_t(i) + 1] = 63, yellow.pal[3 * size_t(i) + 2] = uint8_t(i % 16);
    put("yellow.map", make_map(yellow));
    auto r = gfx({"fpg", "all.fpg", "1=ball.png", "2=sky.png", "3=grass.png", "4=yellow.map"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("one palette of"), std::string::npos) << r.err;
    Palette pal;
    auto recs = parse_fpg(get("all.fpg"), pal);
    ASSERT_EQ(recs.size(), 4u);

    struct Source {
        const char* file;
        int w, h;
        double mean_limit;  // mean distance, 6-bit units
    };
    const Source sources[] = {{"ball.png", 40, 40, 1.0}, {"sky.png", 64, 48, 2.0}, {"grass.png", 48, 48, 3.0}};
    for (size_t g = 0; g < 3; g++) {
        SCOPED_TRACE(sources[g].file);
        Rgba src = decoded(sources[g].file, sources[g].w, sources[g].h);
        const Picture& got = recs[g].pic;
        ASSERT_EQ(got.w, sources[g].w);
        double total = 0, worst = 0;
        int opaque = 0;
        for (size_t i = 0; i < got.px.size(); i++) {
            const uint8_t* s = src.at(i);
            if (s[3] < 128) {
                ASSERT_EQ(got.px[i], 0) << "pixel " << i;
                continue;
            }
            ASSERT_NE(got.px[i], 0) << "pixel " << i;
            double d2 = 0;
            for (int k = 0; k < 3; k++) {
                const double diff = double(pal[3 * size_t(got.px[i]) + size_t(k)]) - double(s[k] >> 2);
                d2 += diff * diff;
            }
            total += std::sqrt(d2);
            worst = std::max(worst, std::sqrt(d2));
            opaque++;
        }
        ASSERT_GT(opaque, 0);
        const double mean = total / opaque;
        RecordProperty(std::string(sources[g].file) + "_mean_error", std::to_string(mean));
        EXPECT_LE(mean, sources[g].mean_limit) << "worst " << worst;
        EXPECT_LE(worst, 8.0);
    }
    // The ball's middle is pure red still.
    const uint8_t* middle = &pal[3 * size_t(recs[0].pic.px[20 * 40 + 20])];
    EXPECT_EQ(middle[0], 63);
    EXPECT_EQ(middle[1], 0);
    EXPECT_EQ(middle[2], 0);
    // The MAP's colours, from its own palette, are kept too (few of them).
    for (size_t i = 0; i < yellow.px.size(); i++) {
        const uint8_t v = yellow.px[i], out = recs[3].pic.px[i];
        if (v == 0) {
            ASSERT_EQ(out, 0);
            continue;
        }
        ASSERT_NE(out, 0);
        for (int k = 0; k < 3; k++)
            ASSERT_NEAR(pal[3 * size_t(out) + size_t(k)], yellow.pal[3 * size_t(v) + size_t(k)], 2) << "pixel " << i;
    }
}

uint32_t be(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
void put_be(Bytes& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; k++) b.at(at + size_t(k)) = uint8_t(v >> (24 - 8 * k));
}

TEST_F(Truecolour, RefusalsSayWhatTheFileIsAndWhatIsRead) {
    put_raw("s.rgba", sample(8, 8, false));
    magick({"-size", "8x8", "-depth", "8", "rgba:s.rgba", "s.gif"});
    magick({"-size", "8x8", "-depth", "8", "rgba:s.rgba", "-alpha", "off", "s.jpg"});
    magick({"-size", "8x8", "-depth", "8", "rgba:s.rgba", "-alpha", "off", "s.tif"});
    magick({"-size", "8x8", "-depth", "8", "rgba:s.rgba", "PNG32:s.png"});
    magick({"-size", "8x8", "-depth", "8", "rgba:s.rgba", "-alpha", "off", "BMP3:s.bmp"});
    magick({"-size", "8x8", "-depth", "8", "rgba:s.rgba", "-alpha", "off", "PCX:s.pcx"});
    Bytes png = get("s.png");
    put("half.png", Bytes(png.begin(), png.begin() + long(png.size() / 2)));
    // A header that asks for 40000 x 40000 pixels, its checksum right.
    Bytes huge = png;
    put_be(huge, 16, 40000);
    put_be(huge, 20, 40000);
    put_be(huge, 29, uint32_t(crc32(0, &huge[12], 17)));
    ASSERT_EQ(be(huge, 8), 13u);
    put("huge.png", huge);
    Bytes bmp = get("s.bmp");
    Bytes jpeg_bmp = bmp;
    jpeg_bmp[30] = 4;
    put("jpeg.bmp", jpeg_bmp);
    put("short.bmp", Bytes(bmp.begin(), bmp.end() - 40));
    Bytes pcx = get("s.pcx");
    ASSERT_GE(pcx.size(), 128u);
    pcx.at(3) = 1, pcx.at(65) = 4;  // 16 colours in four planes of one bit
    put("ega.pcx", pcx);

    struct Case {
        const char* file;
        const char* says;
    };
    const Case cases[] = {
        {"s.gif", "a GIF file: qorgfx reads PNG, BMP, PCX, MAP and FPG files"},
        {"s.jpg", "a JPEG file: qorgfx reads PNG"},
        {"s.tif", "a TIFF file: qorgfx reads PNG"},
        {"s.rgba", "not a picture qorgfx knows: qorgfx reads PNG"},
        {"half.png", "damaged PNG"},
        {"huge.png", "a picture of 40000 x 40000 pixels: qorgfx takes 1 to 32768"},
        {"jpeg.bmp", "a BMP holding a JPEG picture: qorgfx reads BMP of 1, 4, 8, 16, 24 or 32 bits"},
        {"short.bmp", "damaged BMP"},
        {"ega.pcx", "a PCX of 4 planes of 1 bit: qorgfx reads PCX of 8 bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        for (const char* cmd : {"convert", "fpg"}) {
            auto r = std::string(cmd) == "convert" ? gfx({"convert", c.file, "o.map"})
                                                    : gfx({"fpg", "o.fpg", std::string("1=") + c.file});
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find(std::string("qorgfx: ") + c.file + ": " + c.says), std::string::npos) << r.err;
            EXPECT_FALSE(exists("o.map"));
            EXPECT_FALSE(exists("o.fpg"));
        }
    }
}

}  // namespace
