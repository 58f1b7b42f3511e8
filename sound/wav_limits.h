// Checks of a WAV file's header that SDL's loaders take on trust.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

// How SDL_mixer will read the file: a sound is read whole by SDL's WAV
// loader, a song is streamed by SDL_mixer's own reader, which walks the
// chunks less carefully.
enum class WavUse { sound, song };

// Why the WAV file in `data` must not be handed to SDL_mixer, or nullptr
// when it may. A sound whose conversion to the device format could grow
// past `max_bytes` is refused.
const char* wav_unsafe_reason(const uint8_t* data, size_t size, int64_t max_bytes, WavUse use = WavUse::sound);

}  // namespace qor
