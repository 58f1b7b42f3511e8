// Sound effects on SDL_mixer's channels: loading into the sound table,
// playing with a volume and a frequency, stopping, unloading.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

// The device format every sample is converted to.
constexpr int MIXER_RATE = 44100;
constexpr int MIXER_CHUNK_SAMPLES = 1024;

// Longest sample accepted, in bytes of the device format. SDL's converter
// counts bytes in an int, and the effect's positions are 32-bit words.
constexpr int64_t MAX_SAMPLE_BYTES = int64_t(1) << 30;

// Loads a WAV file, or raw 8-bit mono 11025 Hz sound, from memory into the
// first free sound slot. Returns the slot's index, or -1 (no free slot, no
// memory, or SDL_mixer refuses the data, which it says on standard output).
int32_t LoadSound(const uint8_t* data, size_t size, int32_t loop);

// Stops every channel playing the sound and frees it; codes outside the
// table and free slots are ignored.
void UnloadSound(int32_t code);

// Starts the sound on a free channel at `volume` (0..511, 256 and up is
// full level) and `freq` (256 = own speed). The channel, or -1.
int32_t PlaySound(int32_t code, int32_t volume, int32_t freq);

// Channel -1 stands for every channel; other channels outside 0..63 are
// ignored (SDL_mixer would index its table with them).
void StopSound(int32_t channel);
void ChangeSound(int32_t channel, int32_t volume, int32_t freq);
// 1 when the channel plays; for -1 the number of channels playing.
int32_t IsPlayingSound(int32_t channel);

}  // namespace qor
