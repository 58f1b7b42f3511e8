// The start-up and shut-down entry points of the input layer.
#include "input/input.h"

#include <SDL.h>

#include <cstdio>

#include "input/scripted_events.h"

namespace qor {

uint8_t kbdFLAGS[128];
int32_t alt_x = 0;
int32_t _mouse_x = 0, _mouse_y = 0;

void sdlkeyinit();

void kbdInit() {
    sdlkeyinit();
    install_quit_signals();
}

// Nothing to restore: SDL gives the keyboard back when it shuts down.
void kbdReset() {}

}  // namespace qor
