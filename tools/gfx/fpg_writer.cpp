/*
 * Builds an FPG file's bytes in two passes. The first pass checks every graph: its code is 1..999
 * and unique (tracked in a set), the image is not empty, its pixel buffer matches width × height,
 * and its record length fits in an int32. Only when every graph passes is `out` cleared and
 * written: magic, palette, colour-range records, then one record per graph in the order given. On
 * failure `out` keeps whatever it held before.
 */
#include "tools/gfx/fpg_writer.h"

#include <climits>
#include <cstring>
#include <set>

namespace qorgfx {

namespace {

// Little-endian; the cast through uint32_t writes negative values in two's complement.
void put32(std::vector<uint8_t>& out, int32_t v) {
    for (int k = 0; k < 4; k++) out.push_back(uint8_t(uint32_t(v) >> (8 * k)));
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// A text field of `size` bytes, cut to size - 1 so it stays terminated.
void put_text(std::vector<uint8_t>& out, const std::string& s, size_t size) {
    // With size 12, a 15-character name keeps 11 bytes plus one zero, and "a" gets 1 byte plus 11
    // zeros, so the field always takes exactly `size` bytes.
    size_t n = s.size() < size - 1 ? s.size() : size - 1;
    out.insert(out.end(), s.begin(), s.begin() + long(n));
    out.insert(out.end(), size - n, 0);
}

}  // namespace

bool build_fpg(const std::array<uint8_t, 768>& palette, const std::vector<FpgGraph>& graphs,
               std::vector<uint8_t>& out, std::string& err) {
    std::set<int32_t> seen;
    for (const FpgGraph& g : graphs) {
        const std::string which = "graph " + std::to_string(g.code);
        if (g.code < 1 || g.code > 999) {
            err = which + ": codes run from 1 to 999";
            return false;
        }
        if (!seen.insert(g.code).second) {
            err = which + ": code given twice";
            return false;
        }
        const Image& im = g.image;
        if (im.width < 1 || im.height < 1) {
            err = which + ": empty graph";
            return false;
        }
        // The fixed record part is 64 bytes (code 4, length 4, description 32, name 12, width 4,
        // height 4, point count 4), plus 4 per point and 1 per pixel: 10 × 10 pixels with 2 points
        // gives 64 + 8 + 100 = 172. It is summed in 64 bits so the int32 limit can be checked.
        const uint64_t length = 64 + 4 * uint64_t(im.points.size()) + uint64_t(im.width) * uint64_t(im.height);
        // The record writes `pixels` as they are, so a buffer of another size would make the
        // stored length disagree with width and height.
        if (length > uint64_t(INT32_MAX) || im.pixels.size() != size_t(im.width) * size_t(im.height)) {
            err = which + ": too large for an FPG record";
            return false;
        }
    }
    out.clear();
    const uint8_t magic[8] = {'f', 'p', 'g', 0x1A, 0x0D, 0x0A, 0x00, 0x00};
    out.insert(out.end(), magic, magic + 8);
    out.insert(out.end(), palette.begin(), palette.end());
    // Colour ranges, not read by the runtime; written as the MAP writer does.
    for (int k = 0; k < 16; k++) {
        // Each range record is 36 bytes, the four bytes 16,0,0,0 followed by 32 copies of 16k, so
        // the 16 records take 576 bytes.
        out.insert(out.end(), {16, 0, 0, 0});
        out.insert(out.end(), 32, uint8_t(16 * k));
    }
    for (const FpgGraph& g : graphs) {
        const Image& im = g.image;
        put32(out, g.code);
        // This fits an int32 because the first pass limited the same sum to INT32_MAX.
        put32(out, int32_t(64 + 4 * im.points.size() + im.pixels.size()));
        put_text(out, im.description.empty() ? g.name : im.description, 32);
        put_text(out, g.name, 12);
        put32(out, im.width);
        put32(out, im.height);
        put32(out, int32_t(im.points.size()));
        for (const Point& p : im.points) {
            // Each point is written as two 16-bit values, while the point count above takes 32
            // bits.
            put16(out, p.x);
            put16(out, p.y);
        }
        out.insert(out.end(), im.pixels.begin(), im.pixels.end());
    }
    return true;
}

}  // namespace qorgfx
