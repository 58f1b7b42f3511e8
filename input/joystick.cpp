// The first joystick and its two built-ins.
#include <SDL.h>

#include "input/input.h"
#include "library/builtins.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"

namespace qor {

namespace {
SDL_Joystick* qorjoy = nullptr;
}

void open_joystick() {
    if (SDL_NumJoysticks() < 1) {
        mem[G_joystick_active] = 0;
        return;
    }
    qorjoy = SDL_JoystickOpen(0);
    mem[G_joystick_active] = 1;
    // A device without hats is closed again, yet still counts as found.
    if (qorjoy && SDL_JoystickNumHats(qorjoy) == 0) {
        SDL_JoystickClose(qorjoy);
        qorjoy = nullptr;
    }
}

// The joystick is read only through the built-ins.
void read_joy() {}

void bi_get_joy_button() {
    if (qorjoy && mem[G_joystick_active] != 0)
        result(SDL_JoystickGetButton(qorjoy, arg(0)));
    else
        result(0);
}

void bi_get_joy_position() {
    uint32_t axis = uint32_t(arg(0));
    if (axis > 3) {
        result(0);
        e(134);
        return;
    }
    result(qorjoy ? SDL_JoystickGetAxis(qorjoy, int(axis)) / 100 : 0);
}

}  // namespace qor
