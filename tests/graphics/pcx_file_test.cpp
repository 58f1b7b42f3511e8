// PCX files as other programs write and read them: pictures made by
// ImageMagick load with exactly its pixels and palette, pictures saved by
// save_pcx open in ImageMagick unchanged, and damaged files are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "graphics/graphic_formats.h"
#include "tests/graphics/store_support.h"

using namespace storetest;

namespace {

// The ImageMagick converter the round-trip tests run through std::system; if nothing is at this
// path, the ASSERT on run fails before any PCX is read.
const char* const CONVERT = "/usr/bin/convert";

// A decoded PPM whose rgb holds w * h colour triplets, row after row; read_ppm returns it with w
// and h still 0 when it refuses a file.
struct Rgb {
    int w = 0, h = 0;
    Bytes rgb;  // w * h * 3
};

// Reads a binary PPM as ImageMagick writes it.
Rgb read_ppm(const std::string& path) {
    Rgb img;
    Bytes f = read_file(path);
    int maxval = 0, used = 0;
    // Only the first 64 bytes are parsed as the header, and %n stores how many characters the
    // parse used. For "P6\n7 3\n255\n" it stops after "255" with used = 10, so the pixels start at
    // byte 11. A 16-bit file, with maxval other than 255, is refused.
    std::string head(f.begin(), f.begin() + std::min<size_t>(f.size(), 64));
    if (std::sscanf(head.c_str(), "P6 %d %d %d%n", &img.w, &img.h, &maxval, &used) != 3 || maxval != 255)
        return {};
    size_t start = size_t(used) + 1;  // one whitespace byte after maxval
    img.rgb.assign(f.begin() + start, f.end());
    return img;
}

// True only when the command exits with status 0; a missing converter or a failed conversion makes
// it false.
bool run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

// Writes a PPM of `w` x `h` whose pixel i has colour table[index[i]].
void write_ppm(const std::string& path, int w, int h, const Bytes& index, const Bytes& table) {
    // Each index byte k copies table[3k..3k+2], so every index must be below table.size() / 3,
    // which is 40 in the load test.
    std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    Bytes f(head.begin(), head.end());
    for (uint8_t k : index) f.insert(f.end(), table.begin() + 3 * k, table.begin() + 3 * k + 3);
    write_file(path, f);
}

// StoreTest gives each test an empty store and a fresh scratch folder as its working directory, so
// relative names such as in.ppm and im.pcx land there.
class PcxFile : public StoreTest {};

TEST_F(PcxFile, ImageMagickPicturesLoadWithItsPixelsAndPalette) {
    // Colours with components that are multiples of 4 survive the 6-bit
    // palette exactly. 40 distinct colours keep ImageMagick at 8 bits.
    Bytes table(3 * 40);
    for (int k = 0; k < 40; k++) {
        // For k = 3 this gives red 72, green 84 & ~3 = 84 and blue 240. Red differs for every k,
        // so the 40 colours are distinct.
        table[3 * k] = uint8_t(k * 4 + 60);
        table[3 * k + 1] = uint8_t((k * 28) % 256 & ~3);
        table[3 * k + 2] = uint8_t(252 - k * 4);
    }
    // Odd and even widths, single pixels, rows longer than a run (63).
    const int sizes[][2] = {{7, 3}, {1, 1}, {2, 5}, {65, 4}, {200, 3}, {33, 17}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // Reducing each pattern byte mod 40 makes every pixel name one of the table's colours.
        Bytes index = gfx::pattern_pixels(w, h, uint32_t(w + 7 * h));
        for (uint8_t& v : index) v %= 40;
        // The first row one colour: runs longer than 63 in the wide pictures.
        std::fill(index.begin(), index.begin() + w, uint8_t(5));
        write_ppm("in.ppm", w, h, index, table);
        // The first command asks for an indexed PCX. The second is ImageMagick's own reading of
        // that file, which is the reference the loader is compared with.
        ASSERT_TRUE(run(std::string(CONVERT) + " in.ppm -type Palette PCX:im.pcx"));
        ASSERT_TRUE(run(std::string(CONVERT) + " PCX:im.pcx PPM:back.ppm"));
        Bytes file = read_file("im.pcx");
        ASSERT_TRUE(is_pcx_signature(file.data(), file.size())) << "ImageMagick wrote another kind of PCX";

        uint8_t* r = nullptr;
        uint8_t pal[768];
        // On ok, r is a new record that must go back through free_map_record, and pal holds 768
        // components that are multiplied by 4 below.
        ASSERT_EQ(pcx_to_map(file.data(), file.size(), r, pal), PcxRead::ok);
        ASSERT_EQ(graph_width(r), w);
        ASSERT_EQ(graph_height(r), h);
        EXPECT_EQ(graph_point_count(r), 0);
        Rgb back = read_ppm("back.ppm");
        ASSERT_EQ(back.w, w);
        ASSERT_EQ(back.h, h);
        const uint8_t* px = graph_pixels(r);
        int wrong = 0;
        for (int i = 0; i < w * h; i++)
            for (int c = 0; c < 3; c++) {
                // The 6-bit component times 4 must match ImageMagick's decoding and also the
                // colour the test asked for. Each pixel can therefore add up to 6 to wrong.
                int ours = pal[3 * px[i] + c] * 4;
                wrong += ours != back.rgb[3 * size_t(i) + c];
                wrong += ours != table[3 * index[i] + c];  // and the colour we asked for
            }
        EXPECT_EQ(wrong, 0);
        free_map_record(r);
    }
}

TEST_F(PcxFile, SavedPicturesOpenInImageMagickWithTheirPixelsAndPalette) {
    // The palette written is the game's, components times 4.
    Bytes pal6 = gfx::ramp_palette(3);
    std::memcpy(paleta, pal6.data(), 768);
    const int sizes[][2] = {{1, 1}, {7, 3}, {64, 2}, {101, 6}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // new_map answers with a code in file 0, and this test expects codes from 1000 up.
        int32_t code = new_map(w, h, 0, 0, 0);
        ASSERT_GE(code, 1000);
        uint8_t* r = graph_find(0, code);
        Bytes px = gfx::pattern_pixels(w, h, uint32_t(w * h));
        std::memcpy(graph_pixels(r), px.data(), px.size());
        // The arguments are file 0, the map code and the file name. The built-in leaves 1 in
        // pila[1] when it has written the file.
        ASSERT_EQ(call(B_SAVE_PCX, bi_save_pcx, {0, code, name("out.pcx")}), 1);
        ASSERT_TRUE(run(std::string(CONVERT) + " PCX:out.pcx PPM:seen.ppm"));
        Rgb seen = read_ppm("seen.ppm");
        ASSERT_EQ(seen.w, w);
        ASSERT_EQ(seen.h, h);
        int wrong = 0;
        for (size_t i = 0; i < px.size(); i++)
            for (int c = 0; c < 3; c++) wrong += seen.rgb[3 * i + c] != uint8_t(pal6[3 * px[i] + c] * 4);
        EXPECT_EQ(wrong, 0);
        // Releases this size's map before the next size makes its own.
        unload_map(code);
    }
}

TEST_F(PcxFile, SavedHeaderAndTail) {
    Bytes pal6 = gfx::ramp_palette(9);
    std::memcpy(paleta, pal6.data(), 768);
    // This makes a 5x2 map filled with colour 200, so each row packs into one run: 0xC5 (0xC0 |
    // 5), then 200. A value of 200 is 0xC0 or more, so it could not stand as a plain byte anyway.
    int32_t code = new_map(5, 2, 1, 1, 200);
    ASSERT_EQ(call(B_SAVE_PCX, bi_save_pcx, {0, code, name("five.pcx")}), 1);
    Bytes f = read_file("five.pcx");
    ASSERT_EQ(f.size(), 128u + 4 + 1 + 768) << "two rows of one run each";
    Bytes head(128, 0);
    // These are the PCX header fields. Maker 10, version 5, encoding 1 (run-length) and 8 bits per
    // pixel come first. The words at 8 and 10 are the last column and row, 4 and 1, counted
    // inclusively. The words at 12, 14, 70 and 72 carry 5 and 2. Byte 65 gives one plane, and 66
    // gives five bytes per line with no pad to an even count.
    head[0] = 10, head[1] = 5, head[2] = 1, head[3] = 8;
    gfx::put16(head, 8, 4);
    gfx::put16(head, 10, 1);
    gfx::put16(head, 12, 5);
    gfx::put16(head, 14, 2);
    head[65] = 1;
    gfx::put16(head, 66, 5);
    gfx::put16(head, 70, 5);
    gfx::put16(head, 72, 2);
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 128), head);
    EXPECT_EQ(Bytes(f.begin() + 128, f.begin() + 132), (Bytes{0xC5, 200, 0xC5, 200}));
    EXPECT_EQ(f[132], 12);
    EXPECT_EQ(Bytes(f.begin() + 133, f.end()), gfx::palette8_of(pal6));
}

TEST_F(PcxFile, PaddedOddWidthLoadsWithoutSkew) {
    // Width 5 stored in 6-byte scanlines, the pad inside each line's last run.
    Bytes pal6 = gfx::ramp_palette(1);
    Bytes data = {1, 2, 3, 0xC3, 4,      // 1 2 3 4 4 + pad 4
                  0xC2, 9, 0xC4, 200};   // 9 9 200 200 200 + pad 200
    // The header declares 6 bytes per line for a width of 5. The loader must drop each decoded
    // line's sixth byte: kept, the first line's pad 4 would begin row two and shift it by one.
    write_file("pad.pcx", gfx::pcx_file(5, 2, 6, data, gfx::palette8_of(pal6)));
    int32_t code = load_map("pad.pcx");
    // 1000 is the code the first map loaded into an empty store receives.
    ASSERT_EQ(code, 1000);
    uint8_t* r = graph_find(0, code);
    EXPECT_EQ(graph_width(r), 5);
    EXPECT_EQ(graph_height(r), 2);
    EXPECT_EQ(pixels_of(r), (Bytes{1, 2, 3, 4, 4, 9, 9, 200, 200, 200}));
}

TEST_F(PcxFile, PaletteFollowsTheLastByteTheDecoderTook) {
    // The last run goes past the picture and is cut; there is no marker,
    // and the palette begins right after that run.
    Bytes pal6 = gfx::ramp_palette(5);
    // A 2x2 picture with 2-byte lines. 0xC2 3 fills row one with 3 3, and 0xC5 8 yields five 8s of
    // which only two are used.
    Bytes file = gfx::pcx_header(0, 0, 1, 1, 2);
    Bytes tail = {0xC2, 3, 0xC5, 8};
    file.insert(file.end(), tail.begin(), tail.end());
    Bytes pal8 = gfx::palette8_of(pal6);
    file.insert(file.end(), pal8.begin(), pal8.end());
    uint8_t* r = nullptr;
    uint8_t pal[768];
    ASSERT_EQ(pcx_to_map(file.data(), file.size(), r, pal), PcxRead::ok);
    EXPECT_EQ(pixels_of(r), (Bytes{3, 3, 8, 8}));
    // The 768 bytes right after the fourth data byte come back as the 6-bit palette pal6.
    EXPECT_EQ(Bytes(pal, pal + 768), pal6);
    free_map_record(r);
}

TEST_F(PcxFile, DamagedFilesAreRefused) {
    const Bytes pal8 = gfx::palette8_of(gfx::ramp_palette());
    const Bytes good_data = {0xC4, 1, 0xC4, 2};  // a 4x2 picture
    // Appends the data, the marker 12 and the first palette_bytes of the 768-byte palette, so a
    // count below 768 leaves the palette short.
    auto with_header = [&](Bytes head, const Bytes& data, size_t palette_bytes) {
        head.insert(head.end(), data.begin(), data.end());
        head.push_back(12);
        head.insert(head.end(), pal8.begin(), pal8.begin() + palette_bytes);
        return head;
    };
    // pcx_header(0, 0, 3, 1, 4) is the good 4x2 picture with 4-byte lines. The three copies each
    // damage one field: planes at 65, bits at 3, and encoding at 2.
    Bytes wrong_planes = gfx::pcx_header(0, 0, 3, 1, 4);
    wrong_planes[65] = 3;
    Bytes wrong_bits = gfx::pcx_header(0, 0, 3, 1, 4);
    wrong_bits[3] = 4;
    Bytes unencoded = gfx::pcx_header(0, 0, 3, 1, 4);
    unencoded[2] = 0;
    struct Case {
        std::string what;
        Bytes file;
    } cases[] = {
        {"run-length data ending early", with_header(gfx::pcx_header(0, 0, 3, 1, 4), {0xC4, 1, 2}, 0)},
        {"a run without its value at the end", Bytes{}},
        {"no room for the palette", with_header(gfx::pcx_header(0, 0, 3, 1, 4), good_data, 700)},
        {"sizes far beyond the data", with_header(gfx::pcx_header(0, 0, 29999, 29999, 30000), good_data, 768)},
        {"negative width", with_header(gfx::pcx_header(10, 0, 5, 1, 4), good_data, 768)},
        {"negative height", with_header(gfx::pcx_header(0, 10, 3, 5, 4), good_data, 768)},
        {"no pixels at all", with_header(gfx::pcx_header(1, 1, 0, 0, 4), good_data, 768)},
        {"zero width", with_header(gfx::pcx_header(1, 0, 0, 1, 4), good_data, 768)},
        {"scanlines shorter than the picture", with_header(gfx::pcx_header(0, 0, 3, 1, 2), good_data, 768)},
        {"three planes", with_header(wrong_planes, good_data, 768)},
        {"four bits per pixel", with_header(wrong_bits, good_data, 768)},
        {"not run-length encoded", with_header(unencoded, good_data, 768)},
        {"header cut short", gfx::pcx_header(0, 0, 3, 1, 4)},
    };
    // These two files are set after the list, so the indexes must follow its order. Index 12 cuts
    // the header to 100 of its 128 bytes, and index 1 ends on a run byte 0xC4 with no value after
    // it.
    cases[12].file.resize(100);
    cases[1].file = gfx::pcx_header(0, 0, 3, 1, 4);
    cases[1].file.insert(cases[1].file.end(), {0xC4, 1, 0xC4});
    // The good file the cases are damaged from loads.
    {
        Bytes good = with_header(gfx::pcx_header(0, 0, 3, 1, 4), good_data, 768);
        uint8_t* r = nullptr;
        uint8_t pal[768];
        ASSERT_EQ(pcx_to_map(good.data(), good.size(), r, pal), PcxRead::ok);
        EXPECT_EQ(pixels_of(r), (Bytes{1, 1, 1, 1, 2, 2, 2, 2}));
        free_map_record(r);
    }
    for (const Case& c : cases) {
        // r starts non-null, so the check below proves that a refusal clears it rather than
        // leaving it untouched.
        uint8_t* r = reinterpret_cast<uint8_t*>(1);
        uint8_t pal[768];
        EXPECT_EQ(pcx_to_map(c.file.data(), c.file.size(), r, pal), PcxRead::rejected) << c.what;
        EXPECT_EQ(r, nullptr) << c.what;
        // The loader turns each refusal into error 144 and enters nothing.
        write_file("bad.pcx", c.file);
        EXPECT_EQ(call_silenced(B_LOAD_MAP, bi_load_map, {name("bad.pcx")}), 0) << c.what;
        // Slot 1000 is where a first load would have entered the map.
        EXPECT_EQ(g[0].code_table[1000], nullptr) << c.what;
    }
}

TEST_F(PcxFile, DamagedFileRaisesError144) {
    Bytes file = gfx::pcx_header(0, 0, 3, 1, 4);
    // Only 4 of the 8 pixels are present. Unsilenced, load_map must raise error 144, which
    // EXPECT_RUNTIME_ERROR expects.
    file.insert(file.end(), {0xC4, 1});
    write_file("short.pcx", file);
    EXPECT_RUNTIME_ERROR(144, load_map("short.pcx"));
}

}  // namespace
