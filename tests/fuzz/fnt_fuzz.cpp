// FNT files are outside input: a font is taken only when its glyph table
// is whole and every glyph lies inside the file; a taken font is then
// drawn by the text layer (at a position and with a text the input
// chooses, so glyphs meet every screen edge) and rendered by write_in_map.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/fonts.h"
#include "graphics/graphic_store.h"
#include "library/builtins.h"
#include "render/layers.h"
#include "render/texts.h"
#include "runtime/errors.h"
#include "runtime/memory.h"
#include "video/video.h"

namespace {

constexpr int32_t TEXT_WORD = 2000;

bool set_up() {
    qor::vga_an = 64;
    qor::vga_al = 40;
    qor::ignore_errors = 1;
    return qor::allocate_memory(8192) && qor::alloc_screen_buffers() && (qor::clear_graphics_tables(), true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = set_up();
    if (!ready) std::abort();
    if (qor::check_fnt(data, size) != qor::FntCheck::ok) return 0;
    // As load_fnt keeps it: the file, then 16 bytes of slack.
    uint8_t* font = static_cast<uint8_t*>(std::calloc(size + 16, 1));
    std::memcpy(font, data, size);
    qor::FontMetrics m = qor::measure_font(font);
    qor::fonts[1] = font;
    qor::f_i[1] = qor::FontInfo{};
    qor::f_i[1].average_width = m.average_width;
    qor::f_i[1].space_width = m.space_width;
    qor::f_i[1].line_height = m.line_height;
    qor::f_i[1].file_length = int32_t(size);
    qor::font_top[1] = m.top;
    qor::font_generation++;
    // Half the inputs drawn glyph by glyph, half through kept pictures.
    qor::text_strip_limit = (data[11] & 1) ? 0 : int64_t(1) << 18;

    // The text: up to 24 bytes from the glyph table's first entries (so it
    // names characters the input cares about); position from the header.
    uint8_t* text = qor::memb + TEXT_WORD * 4;
    for (int i = 0; i < 24; i++) text[i] = data[qor::FNT_GLYPHS + 16 * size_t(i) + 1] | 1;
    text[24] = 0;
    qor::clear_text_table();
    qor::TextSlot& t = qor::texto[1];
    t.font = font;
    t.value = TEXT_WORD;
    t.x = int8_t(data[7]);
    t.y = int8_t(data[8]);
    t.alignment = data[9] % 9;
    qor::pinta_textos(0);

    qor::pila[1] = 1, qor::pila[2] = TEXT_WORD, qor::pila[3] = data[10] % 9;
    qor::sp = 1;
    qor::bi_write_in_map();
    if (int32_t code = qor::pila[1]) {
        qor::pila[1] = code;
        qor::sp = 1;
        qor::bi_unload_map();
    }
    qor::fonts[1] = nullptr;
    std::free(font);
    return 0;
}
