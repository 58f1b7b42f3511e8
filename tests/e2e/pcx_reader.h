// A minimal reader of 8-bit PCX files for checking frame dumps, written
// from the file format rather than from the runtime's own reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pcxtest {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;   // width * height, top row first
    std::vector<uint8_t> palette;  // 768 bytes, 8-bit components
};

// Returns "" on success, else what is wrong with the file.
inline std::string read_pcx(const std::string& file, Image& img) {
    const auto* b = reinterpret_cast<const uint8_t*>(file.data());
    if (file.size() < 128 + 769) return "shorter than a header and a palette";
    if (b[0] != 10 || b[2] != 1 || b[3] != 8) return "not an 8-bit run-length PCX";
    if (b[65] != 1) return "more than one plane";
    auto u16 = [&](size_t at) { return int(b[at] | b[at + 1] << 8); };
    img.width = u16(8) - u16(4) + 1;
    img.height = u16(10) - u16(6) + 1;
    int line = u16(66);
    if (img.width <= 0 || img.height <= 0 || line < img.width) return "bad dimensions";
    size_t end = file.size() - 769;
    if (b[end] != 12) return "no palette marker";
    img.palette.assign(b + end + 1, b + file.size());
    img.pixels.assign(size_t(img.width) * size_t(img.height), 0);
    size_t at = 128;
    for (int y = 0; y < img.height; y++) {
        int x = 0;
        while (x < line) {
            if (at >= end) return "pixel data ends early";
            int count = 1;
            uint8_t v = b[at++];
            if ((v & 0xC0) == 0xC0) {
                count = v & 0x3F;
                if (at >= end) return "run without a value";
                v = b[at++];
            }
            for (int k = 0; k < count; k++, x++) {
                if (x >= line) return "run crosses a line end";
                if (x < img.width) img.pixels[size_t(y) * size_t(img.width) + size_t(x)] = v;
            }
        }
    }
    if (at != end) return "bytes left between the pixels and the palette";
    return "";
}

}  // namespace pcxtest
