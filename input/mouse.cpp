// The mouse record: clamping to the screen.
#include "input/input.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "video/video.h"

namespace qor {

void readmouse() {
    tecla();
    int32_t& x = mem[G_mouse + 0];
    int32_t& y = mem[G_mouse + 1];
    if (x < 0) x = 0;
    if (x > vga_an - 1) x = vga_an - 1;
    if (y < 0) y = 0;
    if (y > vga_al - 1) y = vga_al - 1;
    _mouse_x = x;
    _mouse_y = y;
}

// The host pointer is hidden and never moved: the game's pointer is drawn
// where the mouse record says.
void check_mouse() {}
void set_mouse(int32_t, int32_t) {}

}  // namespace qor
