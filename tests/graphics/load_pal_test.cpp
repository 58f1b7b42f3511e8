// Palettes from files: load_pal on each kind of file, force_pal, errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "library/builtins.h"
#include "tests/files/file_fixture.h"
#include "tests/graphics/palette_support.h"

using namespace qor;
using namespace paltest;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t NAME = 5000;  // word of the file-name string

// Writes the three type letters and then 1A 0D 0A 00, which is seven bytes. Each builder adds the
// eighth byte, a 0, itself.
Bytes magic(const char* type) {
    Bytes b(type, type + 3);
    b.insert(b.end(), {0x1A, 0x0D, 0x0A, 0x00});
    return b;
}

// A palette unlike the default one, with one component above 63 as a
// damaged file could carry.
Palette file_palette(int seed) {
    // Every component is reduced mod 64. The single entry 700 is then set to 100, outside the
    // 6-bit range.
    Palette p = make_palette([&](int i) {
        return std::array<int, 3>{(i * 5 + seed) % 64, (i * 11 + 2 * seed) % 64, (i * 3 + seed) % 64};
    });
    p[700] = 100;
    return p;
}

void append(Bytes& b, const Palette& p) { b.insert(b.end(), p.begin(), p.end()); }

// Files of the kinds that carry a palette after a magic.
Bytes pal_file(const Palette& p) {
    // Builds an 8-byte magic plus the 768-byte palette, 776 bytes in all. short_pal's 775 bytes
    // fall exactly one short.
    Bytes b = magic("pal");
    b.push_back(0);
    append(b, p);
    return b;
}

Bytes fpg_file(const Palette& p) {
    Bytes b = magic("fpg");
    b.push_back(0);
    append(b, p);
    // Pads to 1352 bytes with 16s after the palette, which ends at 776.
    b.resize(1352, 16);  // colour ranges, no graphs
    return b;
}

Bytes fnt_file(const Palette& p) {
    Bytes b = magic("fnt");
    b.push_back(0);
    append(b, p);
    b.resize(1356 + 4096, 0);
    return b;
}

Bytes map_file(const Palette& p) {
    Bytes b = magic("map");
    b.push_back(0);
    // Writes width 2 and height 1 as 16-bit values, then a 32-bit code of 1. The palette then runs
    // from byte 48 to byte 815.
    b.insert(b.end(), {2, 0, 1, 0, 1, 0, 0, 0});  // 2 x 1, code 1
    b.resize(48, 0);
    append(b, p);
    b.resize(1392, 0);
    // The first two bytes are the 16-bit point count, 0. The pixels 7 and 9 follow.
    b.insert(b.end(), {0, 0, 7, 9});  // no points, two pixels
    return b;
}

// A 4 x 1 PCX; its palette has 8-bit components, read back shifted by 2.
Bytes pcx_file(const Bytes& palette8) {
    Bytes b(128, 0);
    b[0] = 10, b[1] = 5, b[2] = 1, b[3] = 8;
    b[8] = 3;   // xmax
    b[65] = 1;  // planes
    b[66] = 4;  // bytes per line
    // 0xC4 is a PCX run of 4 copies of 5, which fills the 4x1 picture. Byte 12 marks the start of
    // the palette.
    b.insert(b.end(), {0xC4, 0x05, 12});
    b.insert(b.end(), palette8.begin(), palette8.end());
    return b;
}

class LoadPal : public ::testing::Test {
   protected:
    void SetUp() override { reset_palette_state(); }
    // Stores the path as a string at word NAME and passes that word as the built-in's only
    // argument.
    int32_t load(void (*bi)(), const std::string& path) { return call_builtin(bi, {put_string(NAME, path)}); }
    TempDir dir;
};

TEST_F(LoadPal, EachKindOfFileGivesItsPalette) {
    Bytes pcx8(768);
    for (int i = 0; i < 768; i++) pcx8[i] = uint8_t(255 - i % 256);
    Palette pcx6(768);
    // Each 8-bit component becomes its 6-bit form by integer division by 4, so 255 becomes 63 and
    // 254 becomes 63.
    for (int i = 0; i < 768; i++) pcx6[i] = uint8_t(pcx8[i] / 4);

    struct Case {
        const char* name;
        Bytes bytes;
        Palette expect;
    };
    const Case cases[] = {
        {"a.pal", pal_file(file_palette(1)), file_palette(1)},
        {"b.fpg", fpg_file(file_palette(2)), file_palette(2)},
        {"c.fnt", fnt_file(file_palette(3)), file_palette(3)},
        {"d.map", map_file(file_palette(4)), file_palette(4)},
        {"e.pcx", pcx_file(pcx8), pcx6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dir.file(c.name), c.bytes);
        paleta_cargada = 1;  // load_pal adopts whatever was adopted before
        EXPECT_EQ(load(bi_load_pal, dir.file(c.name)), 1);
        EXPECT_TRUE(std::equal(c.expect.begin(), c.expect.end(), paleta));
        // palcrc must be recomputed from the new palette, not left from the previous one.
        EXPECT_EQ(palcrc, palette_crc(c.expect.data()));
        EXPECT_EQ(paleta_cargada, 1);
    }
}

TEST_F(LoadPal, ComponentsAboveRangeStayInThePaletteAndAreClampedWhenShown) {
    write_file(dir.file("x.pal"), pal_file(file_palette(1)));
    ASSERT_EQ(load(bi_load_pal, dir.file("x.pal")), 1);
    EXPECT_EQ(paleta[700], 100);
    while (fade_pending()) set_paleta();
    EXPECT_EQ(dac[700], 63);
}

TEST_F(LoadPal, BackslashesInTheNameAreFollowedAndWrittenBack) {
    std::filesystem::create_directory(dir.file("sub"));
    write_file(dir.file("sub/x.pal"), pal_file(file_palette(5)));
    std::string name = dir.path + "\\sub\\x.pal";
    EXPECT_EQ(load(bi_load_pal, name), 1);
    EXPECT_EQ(paleta[3], file_palette(5)[3]);
    // memb is addressed in 4-byte words, so the name's string starts at byte 4 * NAME. After the
    // call it holds the slash form of the path.
    EXPECT_STREQ(reinterpret_cast<const char*>(memb + 4 * NAME), (dir.path + "/sub/x.pal").c_str());
}

TEST_F(LoadPal, FilesWithoutAPaletteAreRefused) {
    Bytes text(2000, 'x');
    Bytes short_map = magic("map");
    // Stops at 815 bytes, one byte short of the palette's end at 816.
    short_map.resize(815, 1);  // palette cut short by one byte
    Bytes short_pal = magic("pal");
    short_pal.resize(775, 1);
    Bytes short_pcx = pcx_file(Bytes(768, 200));
    // 895 bytes cannot hold both the 128-byte header and 768 palette bytes.
    short_pcx.resize(128 + 767);  // header and palette cannot both be there
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"text.pal", text}, {"short.map", short_map}, {"short.pal", short_pal}, {"short.pcx", short_pcx}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the default palette, so a refusal can be checked as `paleta` still
        // equal to system_dac.
        reset_palette_state();
        write_file(dir.file(c.name), c.bytes);
        silence(103);
        EXPECT_EQ(load(bi_load_pal, dir.file(c.name)), 0);
        EXPECT_TRUE(std::equal(paleta, paleta + 768, system_dac));
        EXPECT_EQ(paleta_cargada, 0);
    }
    EXPECT_RUNTIME_ERROR(103, load(bi_load_pal, dir.file("text.pal")));
}

TEST_F(LoadPal, AMissingFileIsError102) {
    silence(102);
    EXPECT_EQ(load(bi_load_pal, dir.file("none.pal")), 0);
    EXPECT_EQ(paleta_cargada, 0);
    // Resetting nomitidos lets the next failure raise error 102 instead of returning 0.
    nomitidos = 0;
    EXPECT_RUNTIME_ERROR(102, load(bi_load_pal, dir.file("none.pal")));
}

// Inside the game's packfile: the palette comes from the entry's bytes,
// a PCX's from the entry's last 768.
TEST_F(LoadPal, PalettesInThePackfile) {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // The packfile is used from the temporary folder, so the working directory is changed and then
    // restored at the end of the test.
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    Bytes pcx8(768);
    // i * 3 wraps at 256. Colour 1's red is byte 3, which is 9, so the palette read back should
    // hold 9 >> 2 = 2.
    for (int i = 0; i < 768; i++) pcx8[i] = uint8_t(i * 3);
    struct Case {
        const char* entry;
        Bytes bytes;
        int32_t result;
        uint8_t colour1_red;
    };
    const Case cases[] = {
        {"PACKED.PAL", pal_file(file_palette(6)), 1, file_palette(6)[3]},
        {"PACKED.PCX", pcx_file(pcx8), 1, uint8_t(pcx8[3] >> 2)},
        {"PACKED.TXT", Bytes(2000, 'x'), 0, system_dac[3]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        reset_palette_state();
        qortest::use_packfile("game.pak", c.entry, std::string(c.bytes.begin(), c.bytes.end()));
        silence(103);
        // Lower case and a folder: the packfile is searched by upper-case file name.
        std::string name = std::string("gfx/") + c.entry;
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        EXPECT_EQ(load(bi_load_pal, name), c.result);
        EXPECT_EQ(paleta[3], c.colour1_red);
    }
    // Drops the packfile so later tests open real files again.
    npackfiles = 0;
    ASSERT_EQ(chdir(here), 0);
}

TEST_F(LoadPal, ForcePalLocksThePaletteUntilLifted) {
    write_file(dir.file("a.pal"), pal_file(file_palette(1)));
    write_file(dir.file("b.pal"), pal_file(file_palette(2)));
    EXPECT_EQ(load(bi_force_pal, dir.file("a.pal")), 1);
    EXPECT_EQ(adaptar_paleta, 1);
    EXPECT_EQ(paleta[3], file_palette(1)[3]);

    // While a palette is forced, load_pal raises 183 and does not load.
    EXPECT_RUNTIME_ERROR(183, load(bi_load_pal, dir.file("b.pal")));
    silence(183);
    EXPECT_EQ(load(bi_load_pal, dir.file("b.pal")), 0);
    EXPECT_EQ(paleta[3], file_palette(1)[3]) << "refused while forced";
    EXPECT_EQ(load(bi_force_pal, dir.file("b.pal")), 1) << "force_pal lifts the lock before loading";
    EXPECT_EQ(paleta[3], file_palette(2)[3]);

    // force_pal with 0 in place of a name lifts the lock and returns 0.
    EXPECT_EQ(call_builtin(bi_force_pal, {0}), 0);
    EXPECT_EQ(adaptar_paleta, 0);
    nomitidos = 0;
    EXPECT_EQ(load(bi_load_pal, dir.file("a.pal")), 1);
    EXPECT_EQ(paleta[3], file_palette(1)[3]);
}

TEST_F(LoadPal, AFailedForcePalLeavesNothingForced) {
    write_file(dir.file("a.pal"), pal_file(file_palette(1)));
    ASSERT_EQ(load(bi_force_pal, dir.file("a.pal")), 1);
    silence(102);
    // A force_pal that fails clears the earlier force rather than keeping it.
    EXPECT_EQ(load(bi_force_pal, dir.file("none.pal")), 0);
    EXPECT_EQ(adaptar_paleta, 0);
}

}  // namespace
