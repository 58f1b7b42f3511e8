// One graph as the qorgfx tool handles it: 8-bit pixels, control points
// and the palette it came with (6-bit components).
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
};

enum class Kind { unknown, map, fpg, pcx, bmp, pal };

// The kind of a file, by its first bytes.
Kind kind_of(const std::vector<uint8_t>& data);
const char* kind_name(Kind k);

bool read_file(const std::string& path, std::vector<uint8_t>& out);

// Reads one graph from a MAP, PCX or 8-bit BMP file, or graph `code` of an
// FPG (code 0: the FPG's only graph). On failure `err` says why.
bool read_image(const std::string& path, int32_t code, Image& out, std::string& err);

// The codes of an FPG's graphs, in file order (a repeated code shows once,
// as the runtime keeps only the later record).
bool fpg_codes(const std::string& path, std::vector<int32_t>& codes, std::string& err);

// The palette of any file that carries one: PAL, FPG, FNT, MAP, PCX, BMP.
bool read_palette(const std::string& path, std::array<uint8_t, 768>& out, std::string& err);

// Writes the image as MAP, PCX or BMP, chosen by the extension of `path`
// (any case). A MAP keeps no control points.
bool write_image(const std::string& path, const Image& img, std::string& err);

// 8-bit BMP through SDL's own reader and writer.
bool read_bmp(const std::vector<uint8_t>& data, Image& out, std::string& err);
bool write_bmp(const std::string& path, const Image& img, std::string& err);

// Lower-case extension of a path, without the dot ("" when none).
std::string extension_of(const std::string& path);

}  // namespace qorgfx
