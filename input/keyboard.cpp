// The event pump and the key table.
#include <SDL.h>

#include <cstdio>

#include "input/input.h"
#include "input/scripted_events.h"
#include "library/builtins.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"

namespace qor {

// Entries are filled by sdlkeyinit from kKeys; symbols beyond its 2048 entries read as 0 through
// code_of.
uint8_t sdl2key[2048];

namespace {

// Game key codes are the PC/AT scan-code set 1 make codes.
struct KeyCode {
    SDLKey sym;
    uint8_t code;
};

// Both Control keys share 29 and both Alt keys 56; keypad divide and multiply reuse the codes of
// slash (53) and Print (55), so the game cannot tell them apart.
const KeyCode kKeys[] = {
    {SDLK_ESCAPE, 1}, {SDLK_1, 2}, {SDLK_2, 3}, {SDLK_3, 4}, {SDLK_4, 5}, {SDLK_5, 6}, {SDLK_6, 7},
    {SDLK_7, 8}, {SDLK_8, 9}, {SDLK_9, 10}, {SDLK_0, 11}, {SDLK_MINUS, 12}, {SDLK_PLUS, 13},
    {SDLK_BACKSPACE, 14}, {SDLK_TAB, 15}, {SDLK_q, 16}, {SDLK_w, 17}, {SDLK_e, 18}, {SDLK_r, 19},
    {SDLK_t, 20}, {SDLK_y, 21}, {SDLK_u, 22}, {SDLK_i, 23}, {SDLK_o, 24}, {SDLK_p, 25},
    {SDLK_LEFTBRACKET, 26}, {SDLK_RIGHTBRACKET, 27}, {SDLK_RETURN, 28}, {SDLK_LCTRL, 29},
    {SDLK_RCTRL, 29}, {SDLK_a, 30}, {SDLK_s, 31}, {SDLK_d, 32}, {SDLK_f, 33}, {SDLK_g, 34},
    {SDLK_h, 35}, {SDLK_j, 36}, {SDLK_k, 37}, {SDLK_l, 38}, {SDLK_SEMICOLON, 39}, {SDLK_QUOTE, 40},
    {SDLK_BACKQUOTE, 41}, {SDLK_LSHIFT, 42}, {SDLK_BACKSLASH, 43}, {SDLK_z, 44}, {SDLK_x, 45},
    {SDLK_c, 46}, {SDLK_v, 47}, {SDLK_b, 48}, {SDLK_n, 49}, {SDLK_m, 50}, {SDLK_COMMA, 51},
    {SDLK_PERIOD, 52}, {SDLK_SLASH, 53}, {SDLK_RSHIFT, 54}, {SDLK_PRINT, 55}, {SDLK_LALT, 56},
    {SDLK_RALT, 56}, {SDLK_SPACE, 57}, {SDLK_CAPSLOCK, 58}, {SDLK_F1, 59}, {SDLK_F2, 60},
    {SDLK_F3, 61}, {SDLK_F4, 62}, {SDLK_F5, 63}, {SDLK_F6, 64}, {SDLK_F7, 65}, {SDLK_F8, 66},
    {SDLK_F9, 67}, {SDLK_F10, 68}, {SDLK_NUMLOCK, 69}, {SDLK_SCROLLOCK, 70}, {SDLK_HOME, 71},
    {SDLK_UP, 72}, {SDLK_PAGEUP, 73}, {SDLK_KP_MINUS, 74}, {SDLK_LEFT, 75}, {SDLK_RIGHT, 77},
    {SDLK_END, 79}, {SDLK_DOWN, 80}, {SDLK_PAGEDOWN, 81}, {SDLK_INSERT, 82}, {SDLK_DELETE, 83},
    {SDLK_F11, 87}, {SDLK_F12, 88}, {SDLK_KP_DIVIDE, 53}, {SDLK_KP_MULTIPLY, 55},
};

constexpr int32_t ALT_BIT = 8;
constexpr int32_t KEY_X = 45;

// Every symbol without a mapping lands on code 0, so kbdFLAGS[0] is set and cleared by all
// unmapped keys alike.
uint8_t code_of(uint32_t sym) { return sym < sizeof sdl2key ? sdl2key[sym] : 0; }

void key_down(const SDL_KeyboardEvent& k) {
    int32_t& mods = mem[G_modifier_keys];
    // Bits here: 1 right Shift, 2 left Shift, 4 Control, 8 Alt, 128 Insert; key-down only adds
    // bits, and key_up is what clears them.
    switch (k.keysym.sym) {
        case SDLK_INSERT: mods |= 128; break;
        case SDLK_RSHIFT: mods |= 1; break;
        case SDLK_LSHIFT: mods |= 2; break;
        case SDLK_LCTRL:
        case SDLK_RCTRL: mods |= 4; break;
        case SDLK_LALT:
        case SDLK_RALT: mods |= 8; break;
        default: break;
    }
    uint8_t code = code_of(k.keysym.sym);
    mem[G_last_key] = code;
    // The scancode is kept as the last character only when the key's unicode value is above 127;
    // otherwise that value replaces it.
    mem[G_last_char] = k.keysym.scancode;
    if (k.keysym.mod) checkmod(k.keysym.mod);
    if (k.keysym.unicode <= 127) mem[G_last_char] = k.keysym.unicode;
    kbdFLAGS[code] = 1;
}

void key_up(const SDL_KeyboardEvent& k) {
    // Releasing any key drops every modifier bit and rebuilds them from SDL's mask of modifiers
    // still held, so Insert's bit 128 is lost.
    mem[G_modifier_keys] = 0;
    if (k.keysym.mod) checkmod(k.keysym.mod);
    kbdFLAGS[code_of(k.keysym.sym)] = 0;
}

void mouse_button(const SDL_MouseButtonEvent& b, int32_t held) {
    // Buttons 1 to 3 set record words 9 to 11; any other button number is ignored.
    if (b.button >= 1 && b.button <= 3) mem[G_mouse + 8 + b.button] = held;
}

}  // namespace

void sdlkeyinit() {
    std::printf("SDL KEY INIT\n");
    SDL_EnableUNICODE(1);
    // A held key repeats after 500 ms and then every 30 ms, each repeat arriving as another
    // key-down.
    SDL_EnableKeyRepeat(500, 30);
    for (auto& c : sdl2key) c = 0;
    for (const KeyCode& k : kKeys) sdl2key[k.sym] = k.code;
}

void checkmod(uint32_t mod) {
    int32_t& mods = mem[G_modifier_keys];
    if (mod & KMOD_RSHIFT) mods |= 1;
    if (mod & KMOD_LSHIFT) mods |= 2;
    if (mod & (KMOD_LCTRL | KMOD_RCTRL)) mods |= 4;
    if (mod & (KMOD_LALT | KMOD_RALT)) mods |= 8;
    if (mod & KMOD_NUM) mods |= 32;
    if (mod & KMOD_CAPS) mods |= 64;
}

void tecla() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT: alt_x = 1; break;
            case SDL_KEYDOWN: key_down(ev.key); break;
            case SDL_KEYUP: key_up(ev.key); break;
            case SDL_MOUSEMOTION:
                mem[G_mouse + 0] = ev.motion.x;
                mem[G_mouse + 1] = ev.motion.y;
                break;
            case SDL_MOUSEBUTTONDOWN: mouse_button(ev.button, 1); break;
            case SDL_MOUSEBUTTONUP: mouse_button(ev.button, 0); break;
            default: break;
        }
        // Checked after each event: once Alt's bit is set and x was the last key down, alt_x is
        // raised, and nothing in this file clears it.
        if ((mem[G_modifier_keys] & ALT_BIT) && mem[G_last_key] == KEY_X) alt_x = 1;
    }
    // A signal becomes alt_x only here, after the queue is drained.
    if (quit_signalled) alt_x = 1;
}

void bi_key() {
    int32_t code = arg(0);
    // Codes outside 1 to 127 raise error 101 without a result, so the shared code 0 of unmapped
    // keys cannot be asked for.
    if (code < 1 || code > 127) {
        e(101);
        return;
    }
    result(kbdFLAGS[code]);
}

}  // namespace qor
