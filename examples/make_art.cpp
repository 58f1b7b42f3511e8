// Draws the demo's pictures as PCX files from the text art kept beside it
// (one character a pixel) and a generated star field, all with one
// palette, for qorgfx to gather into the demo's FPG at build time.
//
//   make_art ART_DIR OUT_DIR
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/graphic_store.h"

namespace {

// Colour index and 6-bit components of each art character.
struct Ink {
    char ch;
    uint8_t index, r, g, b;
};

const Ink kInks[] = {
    {'c', 1, 10, 50, 60}, {'w', 2, 63, 63, 63}, {'b', 3, 12, 20, 50}, {'r', 4, 63, 16, 8},
    {'g', 5, 40, 40, 42}, {'d', 6, 22, 22, 24}, {'o', 7, 40, 26, 12}, {'y', 8, 63, 58, 10},
};
constexpr uint8_t SPACE_FIRST = 16;  // 16 shades of deep blue for the sky
constexpr uint8_t STAR_FIRST = 32;   // 8 star brightnesses

void make_palette(uint8_t pal[768]) {
    for (int i = 0; i < 768; i++) pal[i] = 0;
    for (const Ink& k : kInks) {
        pal[3 * k.index] = k.r;
        pal[3 * k.index + 1] = k.g;
        pal[3 * k.index + 2] = k.b;
    }
    for (int i = 0; i < 16; i++) {
        pal[3 * (SPACE_FIRST + i)] = uint8_t(i / 3);
        pal[3 * (SPACE_FIRST + i) + 1] = uint8_t(i / 2);
        pal[3 * (SPACE_FIRST + i) + 2] = uint8_t(8 + i);
    }
    for (int i = 0; i < 8; i++)
        for (int c = 0; c < 3; c++) pal[3 * (STAR_FIRST + i) + c] = uint8_t(28 + 5 * i);
}

bool read_art(const std::string& path, std::vector<uint8_t>& px, int& w, int& h) {
    std::ifstream in(path);
    if (!in) return false;
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') rows.push_back(line);
    if (rows.empty()) return false;
    w = int(rows[0].size());
    h = int(rows.size());
    px.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; y++) {
        if (int(rows[size_t(y)].size()) != w) return false;
        for (int x = 0; x < w; x++) {
            char ch = rows[size_t(y)][size_t(x)];
            if (ch == '.') continue;
            bool known = false;
            for (const Ink& k : kInks)
                if (k.ch == ch) {
                    px[size_t(y) * size_t(w) + size_t(x)] = k.index;
                    known = true;
                }
            if (!known) return false;
        }
    }
    return true;
}

// A fixed star field over a sky that darkens toward the top.
std::vector<uint8_t> star_field(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) px[size_t(y) * size_t(w) + size_t(x)] = uint8_t(SPACE_FIRST + y * 16 / h);
    uint32_t s = 12345;
    for (int i = 0; i < 180; i++) {
        s = s * 1103515245u + 12345u;
        int x = int((s >> 8) % uint32_t(w));
        s = s * 1103515245u + 12345u;
        int y = int((s >> 8) % uint32_t(h));
        px[size_t(y) * size_t(w) + size_t(x)] = uint8_t(STAR_FIRST + (s >> 20) % 8);
    }
    return px;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_art ART_DIR OUT_DIR\n");
        return 1;
    }
    std::string art = argv[1], out = argv[2];
    uint8_t pal[768];
    make_palette(pal);
    for (const char* name : {"ship", "rock", "shot", "pointer"}) {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        if (!read_art(art + "/" + name + ".txt", px, w, h)) {
            std::fprintf(stderr, "make_art: %s/%s.txt is not valid art\n", art.c_str(), name);
            return 1;
        }
        if (!qor::save_pcx_image((out + "/" + name + ".pcx").c_str(), px.data(), w, h, pal)) return 1;
    }
    std::vector<uint8_t> sky = star_field(320, 200);
    return qor::save_pcx_image((out + "/back.pcx").c_str(), sky.data(), 320, 200, pal) ? 0 : 1;
}
