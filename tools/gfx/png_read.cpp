// PNG through libpng's simplified reader: every colour type, bit depth and
// interlacing comes out as 8-bit RGBA (16-bit samples reduced, grey and
// palette files expanded, a transparent-colour chunk made alpha), and
// errors come back as text instead of a long jump through C++ frames.
#include <png.h>

#include <cstring>

#include "tools/gfx/image.h"

namespace qorgfx {

bool read_png(const std::vector<uint8_t>& data, Image& out, std::string& err) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data.data(), data.size())) {
        err = std::string("damaged PNG: ") + img.message;
        return false;
    }
    if (!size_ok(img.width, img.height, err)) {
        png_image_free(&img);
        return false;
    }
    img.format = PNG_FORMAT_RGBA;
    // Without a gAMA or sRGB chunk libpng takes 16-bit samples as linear
    // light and re-encodes them, changing every colour; pictures made for
    // games are sRGB values, so they are kept as the file gives them.
    img.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    out.width = int32_t(img.width);
    out.height = int32_t(img.height);
    out.rgba.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
        err = std::string("damaged PNG: ") + img.message;
        out.rgba.clear();
        return false;
    }
    return true;
}

}  // namespace qorgfx
