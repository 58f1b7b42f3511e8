// Checks of a WAV file's header that SDL's loaders take on trust.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

// The formats SDL's converter takes without overflowing its fixed list
// of conversion steps: each doubling or halving of the rate and each
// halving of the channel count costs one. Below about 350 Hz, above
// about 5 MHz or with hundreds of channels the list overflows into the
// code pointers after it. The bounds leave room around every format in
// use.
constexpr uint32_t MIN_SOUND_RATE = 1000;
constexpr uint32_t MAX_SOUND_RATE = 384000;
constexpr uint32_t MAX_SOUND_CHANNELS = 8;

// How SDL_mixer will read the file: a sound is read whole by SDL's WAV
// loader, a song is streamed by SDL_mixer's own reader, which walks the
// chunks less carefully.
enum class WavUse { sound, song };

// Why the WAV file in `data` must not be handed to SDL_mixer, or nullptr
// when it may. A sound whose conversion to the device format could grow
// past `max_bytes` is refused.
const char* wav_unsafe_reason(const uint8_t* data, size_t size, int64_t max_bytes, WavUse use = WavUse::sound);

}  // namespace qor
