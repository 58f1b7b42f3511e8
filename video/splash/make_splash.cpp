// Draws the runtime's start-up image and writes it as C++ source: one
// array holding a complete BMP file (320x200, 32 bits per pixel, version-5
// info header, bit-field compression), which the runtime links in.
//
//   make_splash OUT.cpp [OUT.bmp]
//
// The picture is computed with integers only, so every build produces the
// same bytes. It keeps to 256 colours or fewer: the runtime shows it on an
// 8-bit surface with a palette of exactly its colours.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

namespace {

constexpr int W = 320, H = 200;
constexpr uint32_t FILE_HEADER = 14, INFO_HEADER = 124;
constexpr uint32_t PIXEL_BYTES = uint32_t(W) * H * 4;
constexpr uint32_t FILE_BYTES = FILE_HEADER + INFO_HEADER + PIXEL_BYTES;  // 256138

struct Rgb {
    int r, g, b;
};

std::vector<Rgb> canvas(size_t(W) * H);

void plot(int x, int y, Rgb c) {
    if (x >= 0 && x < W && y >= 0 && y < H) canvas[size_t(y) * W + size_t(x)] = c;
}

// 5x7 capitals, one byte per row, bit 4 the leftmost column.
struct Glyph {
    char c;
    uint8_t rows[7];
};
const Glyph GLYPHS[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}}, {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
};

const uint8_t* glyph(char c) {
    for (const Glyph& g : GLYPHS)
        if (g.c == c) return g.rows;
    return nullptr;
}

int text_width(const char* s, int scale) { return int(std::strlen(s)) * 6 * scale - scale; }

void draw_text(const char* s, int x, int y, int scale, Rgb top, Rgb bottom) {
    for (; *s; s++, x += 6 * scale) {
        const uint8_t* rows = glyph(*s);
        if (!rows) continue;
        for (int gy = 0; gy < 7 * scale; gy++) {
            // Each letter shades from `top` to `bottom`, like cast metal.
            Rgb c = {top.r + (bottom.r - top.r) * gy / (7 * scale - 1), top.g + (bottom.g - top.g) * gy / (7 * scale - 1),
                     top.b + (bottom.b - top.b) * gy / (7 * scale - 1)};
            for (int gx = 0; gx < 5 * scale; gx++)
                if (rows[gy / scale] & (0x10 >> (gx / scale))) plot(x + gx, y + gy, c);
        }
    }
}

void draw_picture() {
    // Night-blue sky fading to violet, with a bright horizon line.
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            Rgb c = {8 + 52 * y / H, 10 + 10 * y / H, 36 + 60 * y / H};
            // A faint floor grid below the horizon, in perspective.
            if (y > 130) {
                int t = y - 130;
                bool column = t > 5 && ((x - 160) * 24 / t) % 12 == 0;
                bool row = t == 3 || t == 6 || t == 10 || t == 16 || t == 25 || t == 38 || t == 56;
                if (column || row) c = {c.r + 40, c.g + 24, c.b + 50};
            }
            plot(x, y, c);
        }
    for (int x = 0; x < W; x++) plot(x, 130, {200, 150, 230});

    // An orbit around the name.
    const int cx = 160, cy = 72, rx = 128, ry = 36;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            int64_t dx = x - cx, dy = y - cy;
            int64_t v = dx * dx * ry * ry + dy * dy * rx * rx;
            int64_t inner = int64_t(rx) * rx * ry * ry;
            if (v >= inner && v < inner * 110 / 100) plot(x, y, {240, 180, 60});
        }

    const char* name = "QORVANE";
    const int scale = 5, top = 55;
    int x = (W - text_width(name, scale)) / 2;
    draw_text(name, x + 3, top + 3, scale, {20, 10, 30}, {20, 10, 30});
    draw_text(name, x, top, scale, {255, 246, 200}, {230, 140, 40});

    const char* sub = "RUNTIME";
    draw_text(sub, (W - text_width(sub, 2)) / 2, 150, 2, {220, 220, 255}, {150, 150, 220});
}

size_t colour_count() {
    std::set<int> seen;
    for (const Rgb& c : canvas) seen.insert(c.r << 16 | c.g << 8 | c.b);
    return seen.size();
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

std::vector<uint8_t> encode_bmp() {
    std::vector<uint8_t> out;
    out.reserve(FILE_BYTES);
    out.push_back('B');
    out.push_back('M');
    put32(out, FILE_BYTES);
    put32(out, 0);
    put32(out, FILE_HEADER + INFO_HEADER);
    put32(out, INFO_HEADER);
    put32(out, W);
    put32(out, H);  // positive: rows are stored bottom row first
    put16(out, 1);
    put16(out, 32);
    put32(out, 3);  // bit fields
    put32(out, PIXEL_BYTES);
    put32(out, 2835);  // 72 dots per inch
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0x00FF0000);  // red, green, blue, alpha masks
    put32(out, 0x0000FF00);
    put32(out, 0x000000FF);
    put32(out, 0xFF000000);
    put32(out, 0x73524742);                    // colour space "sRGB"
    for (int i = 0; i < 9 + 3; i++) put32(out, 0);  // end points, gamma
    put32(out, 4);                             // rendering intent: pictures
    put32(out, 0);                             // no profile
    put32(out, 0);
    put32(out, 0);
    for (int y = H - 1; y >= 0; y--)
        for (int x = 0; x < W; x++) {
            const Rgb& c = canvas[size_t(y) * W + size_t(x)];
            auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
            out.push_back(clamp(c.b));
            out.push_back(clamp(c.g));
            out.push_back(clamp(c.r));
            out.push_back(0xFF);
        }
    return out;
}

bool write_source(const char* path, const std::vector<uint8_t>& bmp) {
    FILE* f = std::fopen(path, "w");
    if (!f) return false;
    std::fprintf(f,
                 "// Generated by video/splash/make_splash.cpp; do not edit.\n"
                 "namespace qor {\n"
                 "extern const unsigned char madewithsplash[%zu];\n"
                 "const unsigned char madewithsplash[%zu] = {\n",
                 bmp.size(), bmp.size());
    for (size_t i = 0; i < bmp.size(); i++)
        std::fprintf(f, "%u%s", unsigned(bmp[i]), i + 1 == bmp.size() ? "\n" : (i % 24 == 23 ? ",\n" : ","));
    std::fprintf(f, "};\n}  // namespace qor\n");
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make_splash OUT.cpp [OUT.bmp]\n");
        return 1;
    }
    draw_picture();
    if (size_t n = colour_count(); n > 256) {
        std::fprintf(stderr, "make_splash: the picture has %zu colours; an 8-bit screen shows 256\n", n);
        return 1;
    }
    std::vector<uint8_t> bmp = encode_bmp();
    if (bmp.size() != FILE_BYTES) {
        std::fprintf(stderr, "make_splash: the image came out %zu bytes, not %u\n", bmp.size(), FILE_BYTES);
        return 1;
    }
    if (!write_source(argv[1], bmp)) {
        std::fprintf(stderr, "make_splash: cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc == 3) {
        FILE* f = std::fopen(argv[2], "wb");
        if (!f || std::fwrite(bmp.data(), 1, bmp.size(), f) != bmp.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "make_splash: cannot write %s\n", argv[2]);
            return 1;
        }
    }
    return 0;
}
