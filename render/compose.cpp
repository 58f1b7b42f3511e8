// Frame composition: background restore, the depth pass over processes,
// planes and layers, the palette step, presentation and the dirty
// rectangles the next frame restores.
#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/palette.h"
#include "input/input.h"
#include "render/depth_order.h"
#include "render/render.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "runtime/scheduler.h"
#include "video/video.h"

namespace qor {

// Nothing in the runtime installs these; they are kept so an embedding can
// add its own passes at the fixed points.
RenderHook background_to_buffer = nullptr, pre_process_buffer = nullptr, post_process_buffer = nullptr,
           buffer_to_video = nullptr, post_process_scroll = nullptr;

namespace {

int32_t scroll_depth(int n) { return mem[G_scroll + SCROLL_RECORD_WORDS * n]; }
int32_t m7_depth(int n) { return mem[G_m7 + M7_RECORD_WORDS * n]; }
int32_t& mouse_word(int32_t field) { return mem[G_mouse + field]; }

enum class Layer { none, process, mode7, scroll, text, pointer, drawing };

// One composition's state besides the process and plane records.
struct Pass {
    std::vector<uint64_t> processes;  // screen processes in drawing order
    size_t next = 0;                  // first not yet drawn
    bool text_drawn = false, drawing_drawn = false, pointer_drawn = false;
    int32_t pointer_box[4] = {0, 0, -1, 0};  // x0s, y0s, x1s, y1s after its blit
};

// The candidate of one selection step: the eligible layer of greatest
// depth. A process must beat the best depth strictly, every kind examined
// after it only equal it, so on equal depth the later kind is drawn first.
Layer select(const Pass& pass, int& plane) {
    int64_t best = INT32_MIN;
    Layer pick = Layer::none;
    if (pass.next < pass.processes.size()) {
        best = mem[key_process(pass.processes[pass.next]) + L_depth];
        pick = Layer::process;
    }
    for (int n = 0; n < PLANE_COUNT; n++)
        if (im7[n].on && !im7[n].drawn && m7_depth(n) >= best) best = m7_depth(n), pick = Layer::mode7, plane = n;
    for (int n = 0; n < PLANE_COUNT; n++)
        if (iscroll[n].on && !iscroll[n].drawn && scroll_depth(n) >= best)
            best = scroll_depth(n), pick = Layer::scroll, plane = n;
    int32_t text_depth = mem[G_text_depth], drawing_depth = mem[G_drawing_depth];
    if (!pass.text_drawn && text_depth >= best) best = text_depth, pick = Layer::text;
    int32_t pointer_depth = mouse_word(2);
    if (!pass.pointer_drawn && pointer_depth >= best) {
        // Drawings at the pointer's depth or deeper go under it.
        pick = !pass.drawing_drawn && drawing_depth >= pointer_depth ? Layer::drawing : Layer::pointer;
    } else if (!pass.drawing_drawn && drawing_depth >= best) {
        pick = Layer::drawing;
    }
    return pick;
}

// The depth of the deepest layer other than processes still to draw
// (below every depth when none is left). `select` picks the next process
// exactly when its depth is above this one.
int64_t other_layers_depth(const Pass& pass) {
    int64_t best = INT64_MIN;
    for (int n = 0; n < PLANE_COUNT; n++) {
        if (im7[n].on && !im7[n].drawn) best = std::max<int64_t>(best, m7_depth(n));
        if (iscroll[n].on && !iscroll[n].drawn) best = std::max<int64_t>(best, scroll_depth(n));
    }
    if (!pass.text_drawn) best = std::max<int64_t>(best, mem[G_text_depth]);
    if (!pass.pointer_drawn) best = std::max<int64_t>(best, mouse_word(2));
    if (!pass.drawing_drawn) best = std::max<int64_t>(best, mem[G_drawing_depth]);
    return best;
}

void draw_pointer(Pass& pass) {
    readmouse();
    x1s = -1;
    // A pointer without a valid graph draws nothing and reports nothing.
    v_function = -1;
    put_sprite(mouse_word(3), mouse_word(4), mouse_word(0), mouse_word(1), mouse_word(5), mouse_word(6),
               mouse_word(7), mouse_word(8), copia, vga_an, vga_al);
    pass.pointer_box[0] = x0s;
    pass.pointer_box[1] = y0s;
    pass.pointer_box[2] = x1s;
    pass.pointer_box[3] = y1s;
    pass.pointer_drawn = true;
}

void draw_texts(Pass& pass) {
    if (layer_calls.texts_in_use()) {
        // The temporary string slots are emptied before texts that show them are drawn.
        for (int32_t slot : nullstring)
            if (valid_word(slot)) memb[int64_t(slot) * 4] = 0;
        layer_calls.pinta_textos(0);
    }
    pass.text_drawn = true;
}

void draw_process(int32_t p) {
    if (mem[p + L_graphic] > 0 || mem[p + L_angle_table] > 0) {
        ide = p;
        pinta_sprite();
    }
    mem[p + L_done_flag] = 1;
}

void depth_pass(Pass& pass) {
    depth_order(pass.processes, [](int32_t p) { return is_shown(p) && mem[p + L_coord_space] == 0; });
    for (;;) {
        int plane = 0;
        switch (select(pass, plane)) {
            case Layer::none:
                return;
            case Layer::process: {
                // Drawing a process changes no other layer's depth: the
                // processes above all of them are drawn in one run.
                int64_t others = other_layers_depth(pass);
                do draw_process(key_process(pass.processes[pass.next++]));
                while (pass.next < pass.processes.size() &&
                       mem[key_process(pass.processes[pass.next]) + L_depth] > others);
                break;
            }
            case Layer::mode7:
                layer_calls.pinta_m7(plane);
                im7[plane].drawn = 1;
                break;
            case Layer::scroll:
                snum = plane;
                iscroll[plane].drawn = 1;
                if (iscroll[plane].on == 1)
                    layer_calls.scroll_simple();
                else if (iscroll[plane].on == 2)
                    layer_calls.scroll_parallax();
                break;
            case Layer::text:
                draw_texts(pass);
                break;
            case Layer::pointer:
                draw_pointer(pass);
                break;
            case Layer::drawing:
                if (layer_calls.drawings_in_use()) layer_calls.pinta_drawings();
                pass.drawing_drawn = true;
                break;
        }
    }
}

bool plane0_covers_screen() {
    const ScrollRuntime& s = iscroll[0];
    return s.on && s.x == 0 && s.y == 0 && s.an == vga_an && s.al == vga_al;
}

void restore_background() {
    if (uint32_t(mem[G_restore_mode]) > 1 || plane0_covers_screen()) return;
    if (background_to_buffer)
        background_to_buffer();
    else if (old_restore_type != 0)
        std::memcpy(copia, copia2, size_t(vga_an) * size_t(vga_al));
    else
        restore(copia, copia2);
}

void palette_step() {
    if (fade_pending()) {
        set_paleta();
        set_dac();
        mem[G_fading] = 1;
    } else if (activar_paleta != 0) {
        set_paleta();
        set_dac();
        activar_paleta--;
        mem[G_fading] = 0;
    } else {
        mem[G_fading] = 0;
        if (mem[G_wait_retrace] != 0) retrazo();
    }
}

// An inclusive box as a dirty rectangle. The pointer's box is not cut to
// any clip rectangle, so its sides are measured in 64 bits.
void record_box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    auto side = [](int32_t a, int32_t b) {
        int64_t n = int64_t(b) - a + 1;
        return int32_t(n > INT32_MAX ? INT32_MAX : n);
    };
    volcado_parcial(x0, y0, side(x0, x1), side(y0, y1));
}

// What this frame drew over the background, for the next partial restore.
void record_dirty(const Pass& pass) {
    for (int32_t p = id_start; p <= id_end; p += iloc_len) {
        const int32_t* b = mem + p + L_box_x0;
        if (b[2] != -1) record_box(b[0], b[1], b[2], b[3]);
    }
    for (int n = 0; n < PLANE_COUNT; n++) {
        if (im7[n].on) volcado_parcial(im7[n].x, im7[n].y, im7[n].an, im7[n].al);
        if (iscroll[n].on) volcado_parcial(iscroll[n].x, iscroll[n].y, iscroll[n].an, iscroll[n].al);
    }
    const int32_t* pb = pass.pointer_box;
    if (pass.pointer_drawn && pb[2] != -1) record_box(pb[0], pb[1], pb[2], pb[3]);
    layer_calls.record_text_boxes();
    record_drawing_boxes();
}

}  // namespace

void frame_end() {
    if (mouse_word(0) != _mouse_x || mouse_word(1) != _mouse_y) set_mouse(mouse_word(0), mouse_word(1));
    if (saltar_volcado) return;
    restore_background();
    if (pre_process_buffer) pre_process_buffer();

    for (int32_t p = id_start; p <= id_end; p += iloc_len) {
        mem[p + L_done_flag] = 0;
        mem[p + L_box_x1] = -1;
    }
    for (int n = 0; n < PLANE_COUNT; n++) iscroll[n].drawn = im7[n].drawn = 0;
    static Pass pass;  // kept between frames only to reuse its storage
    pass.next = 0;
    pass.text_drawn = pass.drawing_drawn = pass.pointer_drawn = false;
    int32_t saved_ide = ide;
    depth_pass(pass);
    ide = saved_ide;

    if (post_process_buffer) post_process_buffer();
    palette_step();
    if (buffer_to_video) return buffer_to_video();
    volcado(copia);
    if (mem[G_dump_mode] != 0 && mem[G_restore_mode] != 0) return;
    record_dirty(pass);
}

}  // namespace qor
