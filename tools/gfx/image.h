// One graph as the qorgfx tool handles it: 8-bit pixels, control points
// and the palette it came with (6-bit components), or, for a true-colour
// source, its RGBA pixels until a palette is settled for it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qorgfx {

struct Point {
    uint16_t x, y;
};

struct Image {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width * height, row-major, top row first
    std::vector<Point> points;    // control points; point 0 is the reference point
    std::array<uint8_t, 768> palette{};
    std::string description;      // FPG graphs only
    // True-colour sources (PNG, BMP of 16 to 32 bits, 24-bit PCX): 8-bit
    // R, G, B, A per pixel, row-major. While this is not empty, `pixels`
    // and `palette` mean nothing; settle_palette (palette_builder.h) maps
    // it to a palette and clears it.
    std::vector<uint8_t> rgba;
};

// The largest picture qorgfx takes: each side at most this many pixels and
// the whole at most MAX_PIXELS, so that a forged header cannot make it
// allocate gigabytes.
constexpr int32_t MAX_SIDE = 32768;
constexpr int64_t MAX_PIXELS = int64_t(1) << 25;
bool size_ok(int64_t width, int64_t height, std::string& err);

enum class Kind { unknown, map, fpg, pcx, bmp, png, pal };

// The kind of a file, by its first bytes.
Kind kind_of(const std::vector<uint8_t>& data);
const char* kind_name(Kind k);

bool read_file(const std::string& path, std::vector<uint8_t>& out);

// What qorgfx reads, for messages that refuse a file.
extern const char* const READABLE;

// Reads one graph from a MAP, PCX, BMP or PNG file, or graph `code` of an
// FPG (code 0: the FPG's only graph). On failure `err` says why; a file of
// a kind qorgfx does not read is named as what it is. A true-colour
// picture comes back with a palette made for it alone (palette_builder.h).
bool read_image(const std::string& path, int32_t code, Image& out, std::string& err);

// The same, but a true-colour picture keeps its RGBA pixels, for a palette
// shared with other pictures to be settled later.
bool read_picture(const std::string& path, int32_t code, Image& out, std::string& err);

// The codes of an FPG's graphs, in file order (a repeated code shows once,
// as the runtime keeps only the later record).
bool fpg_codes(const std::string& path, std::vector<int32_t>& codes, std::string& err);

// The palette of any file that carries one: PAL, FPG, FNT, MAP, PCX, BMP.
bool read_palette(const std::string& path, std::array<uint8_t, 768>& out, std::string& err);

// Writes the image as MAP, PCX or BMP, chosen by the extension of `path`
// (any case). A MAP keeps no control points.
bool write_image(const std::string& path, const Image& img, std::string& err);

// The readers behind read_image, one per format (bmp_read.cpp,
// png_read.cpp, pcx_truecolour.cpp).
bool read_bmp(const std::vector<uint8_t>& data, Image& out, std::string& err);
bool read_png(const std::vector<uint8_t>& data, Image& out, std::string& err);
bool read_pcx_truecolour(const std::vector<uint8_t>& data, Image& out, std::string& err);

// 8-bit BMP through SDL's writer.
bool write_bmp(const std::string& path, const Image& img, std::string& err);

// Lower-case extension of a path, without the dot ("" when none).
std::string extension_of(const std::string& path);

}  // namespace qorgfx
