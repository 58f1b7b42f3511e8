// The event pump and the key table.
#include <SDL.h>

#include <cstdio>

#include "input/input.h"
#include "input/scripted_events.h"
#include "input/taps.h"
#include "library/builtins.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "runtime/progress.h"
#include "video/video.h"

namespace qor {

uint8_t sdl2key[2048];

namespace {

// Game key codes are the PC/AT scan-code set 1 make codes.
struct KeyCode {
    SDLKey sym;
    uint8_t code;
};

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

uint8_t code_of(uint32_t sym) { return sym < sizeof sdl2key ? sdl2key[sym] : 0; }

int32_t modifier_bits(uint32_t mod) {
    int32_t bits = 0;
    if (mod & KMOD_RSHIFT) bits |= 1;
    if (mod & KMOD_LSHIFT) bits |= 2;
    if (mod & (KMOD_LCTRL | KMOD_RCTRL)) bits |= 4;
    if (mod & (KMOD_LALT | KMOD_RALT)) bits |= 8;
    if (mod & KMOD_NUM) bits |= 32;
    if (mod & KMOD_CAPS) bits |= 64;
    return bits;
}

void key_down(const SDL_KeyboardEvent& k) {
    mem[G_modifier_keys] |= symbol_modifier_bit(k.keysym.sym);
    uint8_t code = code_of(k.keysym.sym);
    mem[G_last_key] = code;
    mem[G_last_char] = k.keysym.scancode;
    if (k.keysym.mod) checkmod(k.keysym.mod);
    if (k.keysym.unicode <= 127) mem[G_last_char] = k.keysym.unicode;
    note_press(code, kbdFLAGS[code] != 0);
    kbdFLAGS[code] = 1;
}

void key_up(const SDL_Event& ev) {
    const SDL_KeyboardEvent& k = ev.key;
    uint8_t code = code_of(k.keysym.sym);
    if (defer_release(code, ev)) return;
    mem[G_modifier_keys] = 0;
    if (k.keysym.mod) checkmod(k.keysym.mod);
    // Keys whose tap the game has not seen yet still count as held.
    mem[G_modifier_keys] |= deferred_modifier_bits();
    kbdFLAGS[code] = 0;
}

void mouse_button(const SDL_Event& ev, int32_t held) {
    int b = ev.button.button;
    if (b < 1 || b > 3) return;
    int32_t& word = mem[G_mouse + 8 + b];
    if (held) {
        note_press(button_slot(b), word != 0);
    } else if (defer_release(button_slot(b), ev)) {
        return;
    }
    word = held;
}

}  // namespace

void sdlkeyinit() {
    progress("SDL KEY INIT\n");
    SDL_EnableUNICODE(1);
    SDL_EnableKeyRepeat(500, 30);
    for (auto& c : sdl2key) c = 0;
    for (const KeyCode& k : kKeys) sdl2key[k.sym] = k.code;
}

void checkmod(uint32_t mod) { mem[G_modifier_keys] |= modifier_bits(mod); }

int32_t symbol_modifier_bit(uint32_t sym) {
    switch (sym) {
        case SDLK_INSERT: return 128;
        case SDLK_RSHIFT: return 1;
        case SDLK_LSHIFT: return 2;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return 4;
        case SDLK_LALT:
        case SDLK_RALT: return 8;
        default: return 0;
    }
}

void apply_late_release(const SDL_Event& ev) {
    if (ev.type == SDL_MOUSEBUTTONUP) {
        mem[G_mouse + 8 + ev.button.button] = 0;
        return;
    }
    // Other events may have come since this key-up, so its modifier mask
    // is stale: only this key's own bit goes (unless the mask says the
    // same modifier is still held on the other side), with the insert bit
    // that any release clears.
    const SDL_keysym& k = ev.key.keysym;
    int32_t bit = symbol_modifier_bit(k.sym);
    int32_t& mods = mem[G_modifier_keys];
    mods &= ~(128 | (bit & ~modifier_bits(k.mod)));
    mods |= deferred_modifier_bits();
    kbdFLAGS[code_of(k.sym)] = 0;
}

void tecla() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT: alt_x = 1; break;
            case SDL_KEYDOWN: key_down(ev.key); break;
            case SDL_KEYUP: key_up(ev); break;
            case SDL_MOUSEMOTION:
                // Window pixels to the game's own, through the window's scale.
                window_to_game_pixels(ev.motion.x, ev.motion.y, mem[G_mouse + 0], mem[G_mouse + 1]);
                break;
            case SDL_MOUSEBUTTONDOWN: mouse_button(ev, 1); break;
            case SDL_MOUSEBUTTONUP: mouse_button(ev, 0); break;
            default: break;
        }
        if ((mem[G_modifier_keys] & ALT_BIT) && mem[G_last_key] == KEY_X) alt_x = 1;
    }
    if (quit_signalled) alt_x = 1;
}

void bi_key() {
    int32_t code = arg(0);
    if (code < 1 || code > 127) {
        e(101);
        return;
    }
    result(kbdFLAGS[code]);
}

}  // namespace qor
