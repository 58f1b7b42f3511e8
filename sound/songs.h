// Songs: any music SDL_mixer streams, each from a private copy of its
// file, played one at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

// Decodes `data` once on trial, then keeps a copy in the first free song
// slot and returns its index; -1 when SDL_mixer refuses the data, memory
// runs out or no slot is free.
int32_t LoadSong(const uint8_t* data, size_t size, int32_t loop);
// Stops whatever song plays and starts this one (repeating when it was
// loaded with a loop). 1, or -1 for a code without a song.
int32_t PlaySong(int32_t code);
void StopSong();
void UnloadSong(int32_t code);

}  // namespace qor
