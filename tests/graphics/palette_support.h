// Shared set-up of the palette tests: a program image, the colour tables,
// a direct way to call built-ins, and reference searches written from the
// rules rather than from the code under test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/colour_tables.h"
#include "graphics/palette.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "tests/library/direct_call.h"

// Expects `body` to end the program with run-time error n (errors are
// not silenced inside).
#define EXPECT_RUNTIME_ERROR(n, body)                          \
    EXPECT_EXIT(                                               \
        {                                                      \
            dup2(2, 1);                                        \
            qor::nomitidos = 0;                                \
            body;                                              \
            std::exit(0);                                      \
        },                                                     \
        ::testing::ExitedWithCode(26), "Error " #n " ")

namespace paltest {

using namespace qor;

using Palette = std::vector<uint8_t>;  // 768 bytes

// A palette from a function of the colour index.
template <class F>
Palette make_palette(F colour) {
    Palette p(768);
    for (int i = 0; i < 256; i++) {
        auto c = colour(i);
        p[3 * i] = uint8_t(c[0]);
        p[3 * i + 1] = uint8_t(c[1]);
        p[3 * i + 2] = uint8_t(c[2]);
    }
    return p;
}

// Lays the image out afresh, allocates the colour tables once; resets the
// palette state to what start-up leaves: default palette installed, fade at rest (offsets
// 0), no palette adopted or forced, nothing pending, errors not silenced.
inline void reset_palette_state() {
    qortest::fresh_memory();
    if (!alloc_colour_tables()) std::abort();
    v_function = 0;
    adaptar_paleta = 0;
    paleta_cargada = 0;
    activar_paleta = 0;
    hacer_fade = 0;
    dacout_r = dacout_g = dacout_b = 0;
    now_dacout_r = now_dacout_g = now_dacout_b = 0;
    dacout_speed = 8;
    mem[G_fading] = 0;
    last_c1 = 1;
    load_system_palette();
    nueva_paleta();
}

// Silences run-time error n only: any other error still ends the program.
inline void silence(int32_t n) {
    omitidos[0] = n;
    nomitidos = 1;
}

using qortest::call_builtin;

// Writes a zero-terminated text at word index `word` of the image and
// returns `word` (a string value).
inline int32_t put_string(int32_t word, const std::string& text) {
    std::memcpy(memb + 4 * size_t(word), text.c_str(), text.size() + 1);
    return word;
}

// Installs `pal` as the game's palette through nueva_paleta.
inline void install(const Palette& pal) {
    std::memcpy(paleta, pal.data(), 768);
    nueva_paleta();
}

namespace detail {

inline int c6(int v) { return std::min(v, 63); }

inline int dist(const Palette& pal, int i, int r, int g, int b) {
    int dr = r - detail::c6(pal[3 * i]), dg = g - detail::c6(pal[3 * i + 1]), db = b - detail::c6(pal[3 * i + 2]);
    return dr * dr + dg * dg + db * db;
}

inline std::array<int, 3> cell_of(const Palette& pal, int i) {
    return {detail::c6(pal[3 * i]) / 8, detail::c6(pal[3 * i + 1]) / 8, detail::c6(pal[3 * i + 2]) / 8};
}

}  // namespace detail

// Nearest colour to (r, g, b) among 1..255 except `excluded`, components
// above 63 taken as 63; ties to the lowest index.
inline int reference_find_color(const Palette& pal, int r, int g, int b, int excluded) {
    std::vector<std::pair<int, int>> ranked;  // (distance, index)
    for (int i = 1; i < 256; i++)
        if (i != excluded) ranked.push_back({detail::dist(pal, i, r, g, b), i});
    return std::min_element(ranked.begin(), ranked.end())->second;
}

// The transparency entries by the grid rule, written as an explicit
// candidate list: every palette entry in the cells scanned, ranked by
// (distance, scan order), the scan order inside a cell being from the
// highest colour index down.
class GhostReference {
   public:
    explicit GhostReference(const Palette& pal) : pal_(pal) {
        for (int i = 255; i >= 0; i--) {
            auto c = detail::cell_of(pal, i);
            cells_[c[0] * 64 + c[1] * 8 + c[2]].push_back(i);
        }
    }

    int operator()(int a, int b) const {
        const int r = (detail::c6(pal_[3 * a]) + detail::c6(pal_[3 * b])) / 2;
        const int g = (detail::c6(pal_[3 * a + 1]) + detail::c6(pal_[3 * b + 1])) / 2;
        const int bl = (detail::c6(pal_[3 * a + 2]) + detail::c6(pal_[3 * b + 2])) / 2;
        const std::array<int, 3> home = {r / 8, g / 8, bl / 8};
        std::vector<int> candidates;
        auto take = [&](std::array<int, 3> c) {
            for (int v : c)
                if (v < 0 || v > 7) return;
            auto& in = cells_[c[0] * 64 + c[1] * 8 + c[2]];
            candidates.insert(candidates.end(), in.begin(), in.end());
        };
        take(home);
        if (candidates.size() < 2) {
            const int faces[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
            for (auto& f : faces) take({home[0] + f[0], home[1] + f[1], home[2] + f[2]});
            if (candidates.size() < 3) {
                std::array<int, 3> step;
                for (int k = 0; k < 3; k++) step[k] = home[k] == 0 ? 1 : -1;
                take({home[0] + step[0], home[1] + step[1], home[2]});
                take({home[0] + step[0], home[1], home[2] + step[2]});
                take({home[0], home[1] + step[1], home[2] + step[2]});
                if (candidates.empty())
                    for (int i = 0; i < 256; i++) candidates.push_back(i);
            }
        }
        // First candidate of least distance in scan order.
        std::vector<std::tuple<int, size_t, int>> ranked;
        for (size_t k = 0; k < candidates.size(); k++)
            ranked.push_back({detail::dist(pal_, candidates[k], r, g, bl), k, candidates[k]});
        return std::get<2>(*std::min_element(ranked.begin(), ranked.end()));
    }

   private:
    Palette pal_;
    std::array<std::vector<int>, 512> cells_;
};

inline int reference_ghost(const Palette& pal, int a, int b) { return GhostReference(pal)(a, b); }

// A scratch folder, removed with its files when the object goes.
struct TempDir {
    TempDir();
    ~TempDir();
    std::string path;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

inline TempDir::TempDir() {
    char tmpl[] = "/tmp/qpalXXXXXX";
    path = mkdtemp(tmpl);
}

inline TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

inline void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace paltest
