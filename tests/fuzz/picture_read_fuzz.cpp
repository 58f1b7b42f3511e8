// Pictures given to qorgfx are outside input: the BMP, PNG and true-colour
// PCX readers must refuse what they cannot read without reading past the
// file, and what they read must settle on a palette that keeps the alpha
// rule (colour 0 exactly for the pixels of alpha below 128).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/gfx/image.h"
#include "tools/gfx/palette_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    qorgfx::Image img;
    std::string err;
    bool ok = false;
    switch (qorgfx::kind_of(file)) {
        case qorgfx::Kind::bmp: ok = qorgfx::read_bmp(file, img, err); break;
        case qorgfx::Kind::png: ok = qorgfx::read_png(file, img, err); break;
        case qorgfx::Kind::pcx:
            if (file[3] != 8 || (file[65] != 3 && file[65] != 4)) return 0;  // the runtime's reader: fuzzed apart
            ok = qorgfx::read_pcx_truecolour(file, img, err);
            break;
        default: return 0;
    }
    if (!ok) {
        if (err.empty()) std::abort();
        return 0;
    }
    const size_t n = size_t(img.width) * size_t(img.height);
    if (img.width < 1 || img.height < 1 || n > size_t(qorgfx::MAX_PIXELS)) std::abort();
    if (img.rgba.empty() ? img.pixels.size() != n : img.rgba.size() != 4 * n) std::abort();
    const std::vector<uint8_t> rgba = img.rgba;
    std::array<uint8_t, 768> palette;
    qorgfx::PaletteOutcome outcome;
    if (!qorgfx::settle_palette({&img}, nullptr, palette, outcome, err)) std::abort();
    if (!img.rgba.empty() || img.pixels.size() != n) std::abort();
    for (size_t i = 0; i < n && !rgba.empty(); i++)
        if ((img.pixels[i] == 0) != (rgba[4 * i + 3] < qorgfx::OPAQUE_ALPHA)) std::abort();
    return 0;
}
