// Taps that are never lost: a key or mouse button pressed and released
// before the game had a frame to see it stays held until the frame after
// the game saw it. Keys and buttons held longer are not touched. Slots are
// the game key codes 0 to 127, then mouse buttons 1 to 3. Used by the
// event pump only; the frame cycle calls `settle_taps` (input.h).
#pragma once

#include <SDL.h>

#include <cstdint>

namespace qor {

constexpr int KEY_SLOTS = 128;
constexpr int TAP_SLOTS = KEY_SLOTS + 3;
constexpr int button_slot(int button) { return KEY_SLOTS - 1 + button; }

// A press. `was_held`: the slot was down already (a key repeat, or the
// other of two keys sharing a code), which is no new press to be seen.
void note_press(int slot, bool was_held);
// A release. True when it must wait: the event is kept and applied by
// `settle_taps` once the game has seen the press.
bool defer_release(int slot, const SDL_Event& ev);
// The `modifier_keys` bits of the keys whose release waits: they are
// still held as far as the game knows.
int32_t deferred_modifier_bits();

// Implemented by the event pump: a release that waited, applied now.
void apply_late_release(const SDL_Event& ev);
// The `modifier_keys` bit a key symbol stands for (insert, shifts,
// controls, alts), or 0.
int32_t symbol_modifier_bit(uint32_t sym);

}  // namespace qor
