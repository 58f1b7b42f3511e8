#include "input/input.h"

#include <SDL.h>

namespace qor {

uint8_t kbdFLAGS[128];
int32_t alt_x = 0;
int32_t _mouse_x = 0, _mouse_y = 0;

__attribute__((weak)) void kbdInit() {}
__attribute__((weak)) void kbdReset() {}

__attribute__((weak)) void tecla() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_QUIT) alt_x = 1;
    }
}

__attribute__((weak)) void readmouse() {}
__attribute__((weak)) void read_joy() {}
__attribute__((weak)) void check_mouse() {}
__attribute__((weak)) void open_joystick() {}

}  // namespace qor
