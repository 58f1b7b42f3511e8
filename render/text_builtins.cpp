// write, write_int, delete_text and move_text.
#include "graphics/fonts.h"
#include "library/builtins.h"
#include "render/texts.h"
#include "runtime/errors.h"

namespace qor {

namespace {

// Fills a text slot from the built-in's five arguments and returns its index, or 0 when the table
// is full; an unknown font reports error 116 and falls back to font 0.
int32_t register_text(int32_t kind) {
    int32_t font = arg(0);
    const int32_t x = arg(1), y = arg(2), alignment = arg(3), value = arg(4);
    if (font < 0 || font >= MAX_FONTS || !fonts[font]) {
        e(116);
        font = 0;
    }
    // The first free slot, or one with this very position and alignment,
    // which the new text replaces.
    int32_t j = 1;
    for (; j < TEXT_SLOTS; j++) {
        const TextSlot& t = texto[j];
        if (!t.font || (t.x == x && t.y == y && t.alignment == alignment)) break;
    }
    if (j == TEXT_SLOTS) {
        e(118);
        return 0;
    }
    TextSlot& t = texto[j];
    t.kind = kind;
    t.value = value;
    t.x = x;
    t.y = y;
    t.font = fonts[font];
    t.alignment = alignment;
    // The slot is already filled by now, so a bad alignment still yields a usable text, aligned as
    // 0, with error 117.
    if (alignment < 0 || alignment > 8) {
        t.alignment = 0;
        e(117);
    }
    return j;
}

}  // namespace

void bi_write() { result(register_text(0)); }
void bi_write_int() { result(register_text(1)); }

void bi_delete_text() {
    const int32_t t = arg(0);
    // Clearing `font` is what frees a slot, as register_text's search tests it; 0 frees slots 1
    // onwards.
    if (t == 0) {
        for (int32_t j = 1; j < TEXT_SLOTS; j++) texto[j].font = nullptr;
    } else if (t > 0 && t < TEXT_SLOTS) {
        texto[t].font = nullptr;
    } else {
        e(119);
    }
}

void bi_move_text() {
    const int32_t t = arg(0);
    // Slot 0 is never handed out, so it counts as invalid here.
    if (t < 1 || t >= TEXT_SLOTS) {
        e(119);
        return;
    }
    texto[t].x = arg(1);
    texto[t].y = arg(2);
}

}  // namespace qor
