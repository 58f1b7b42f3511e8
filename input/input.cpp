#include "input/input.h"

#include <SDL.h>

namespace qor {

uint8_t kbdFLAGS[128];
int32_t alt_x = 0;
int32_t _mouse_x = 0, _mouse_y = 0;

void kbdInit() {}
void kbdReset() {}

void tecla() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_QUIT) alt_x = 1;
    }
}

void readmouse() {}
void read_joy() {}
void check_mouse() {}
void open_joystick() {}

}  // namespace qor
