#include "input/taps.h"

#include <cstring>

#include "input/input.h"

namespace qor {

namespace {

// Pressed since the game's processes last ran: not seen yet.
uint8_t fresh[TAP_SLOTS];

struct Pending {
    int slot;
    SDL_Event event;
};
// Releases waiting, in the order they came; one per slot at most.
Pending pending[TAP_SLOTS];
int pending_count = 0;

int find_pending(int slot) {
    for (int i = 0; i < pending_count; i++)
        if (pending[i].slot == slot) return i;
    return -1;
}

void remove_pending(int i) {
    for (int j = i + 1; j < pending_count; j++) pending[j - 1] = pending[j];
    pending_count--;
}

int32_t key_modifier_bit(const SDL_Event& ev) {
    return ev.type == SDL_KEYUP ? symbol_modifier_bit(ev.key.keysym.sym) : 0;
}

}  // namespace

void note_press(int slot, bool was_held) {
    if (slot < 0 || slot >= TAP_SLOTS) return;
    int i = find_pending(slot);
    if (i >= 0) {
        // Pressed again before the late release: one longer press.
        remove_pending(i);
        fresh[slot] = 1;
    } else if (!was_held) {
        fresh[slot] = 1;
    }
}

bool defer_release(int slot, const SDL_Event& ev) {
    if (slot < 0 || slot >= TAP_SLOTS || !fresh[slot]) return false;
    int i = find_pending(slot);
    if (i >= 0)
        pending[i].event = ev;  // the other key of a shared code: the later release counts
    else
        pending[pending_count++] = {slot, ev};
    return true;
}

int32_t deferred_modifier_bits() {
    int32_t bits = 0;
    for (int i = 0; i < pending_count; i++) bits |= key_modifier_bit(pending[i].event);
    return bits;
}

void settle_taps() {
    // Presses the game has seen in the frame that just ran are let go now;
    // releases of presses it has not seen yet wait one frame more.
    Pending due[TAP_SLOTS];
    int n = 0, kept = 0;
    for (int i = 0; i < pending_count; i++) {
        if (fresh[pending[i].slot])
            pending[kept++] = pending[i];
        else
            due[n++] = pending[i];
    }
    pending_count = kept;
    for (int i = 0; i < n; i++) apply_late_release(due[i].event);
    std::memset(fresh, 0, sizeof fresh);
}

void release_now(int code) {
    if (code < 0 || code >= KEY_SLOTS) return;
    fresh[code] = 0;
    int i = find_pending(code);
    if (i < 0) return;
    SDL_Event ev = pending[i].event;
    remove_pending(i);
    apply_late_release(ev);
}

}  // namespace qor
