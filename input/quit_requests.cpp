// The person's requests to quit: the window's close button, Control+Escape,
// Alt+X, SIGINT and SIGTERM. Frame starts read them from the event queue
// (keyboard.cpp); here the signals, and the look at the queue that the
// watchdog takes while a process runs on without a frame.
#include <SDL.h>
#include <signal.h>

#include "input/input.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "runtime/watchdog.h"

namespace qor {

volatile sig_atomic_t quit_signalled = 0;

namespace {

constexpr uint8_t KEY_CTRL = 29, KEY_ESCAPE = 1;
constexpr int32_t ALT_BIT = 8;

// A second signal while the first is being handled ends the runtime at
// once, the host's way: the way out when even the watchdog cannot act.
void on_quit_signal(int sig) {
    if (quit_signalled) {
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    quit_signalled = 1;
    watchdog_wake();
}

bool is_quit_event(const SDL_Event& ev) {
    if (ev.type == SDL_QUIT) return true;
    if (ev.type != SDL_KEYDOWN) return false;
    const SDL_keysym& k = ev.key.keysym;
    bool alt = (k.mod & KMOD_ALT) || (mem[G_modifier_keys] & ALT_BIT);
    bool ctrl = (k.mod & KMOD_CTRL) || kbdFLAGS[KEY_CTRL];
    return (k.sym == SDLK_x && alt) || (k.sym == SDLK_ESCAPE && ctrl);
}

}  // namespace

void install_quit_signals() {
    struct sigaction sa = {};
    sa.sa_handler = on_quit_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool quit_requested_now() {
    if (quit_signalled || alt_x || (kbdFLAGS[KEY_CTRL] && kbdFLAGS[KEY_ESCAPE])) return true;
    // Looked at, not taken: the events stay queued for the next frame
    // start, so input reaches the game exactly as it would have.
    SDL_PumpEvents();
    SDL_Event queued[128];  // SDL 1.2 queues at most 128 events
    int n = SDL_PeepEvents(queued, 128, SDL_PEEKEVENT, SDL_ALLEVENTS);
    for (int i = 0; i < n; i++)
        if (is_quit_event(queued[i])) return true;
    const Uint8* held = SDL_GetKeyState(nullptr);
    bool ctrl = held[SDLK_LCTRL] || held[SDLK_RCTRL];
    bool alt = held[SDLK_LALT] || held[SDLK_RALT];
    return (ctrl && held[SDLK_ESCAPE]) || (alt && held[SDLK_x]);
}

}  // namespace qor
