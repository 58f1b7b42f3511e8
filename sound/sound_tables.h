// The sound, channel and song tables. The main thread owns them; the
// pitch effect reads them on SDL's audio thread (see freq_effect.h for
// which words it touches and how they are shared).
#pragma once

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include <atomic>
#include <cstdint>

namespace qor {

constexpr int SOUND_SLOTS = 128;
constexpr int SONG_SLOTS = 128;
constexpr int CHANNEL_RECORDS = 64;

struct SoundSlot {
    uint8_t in_use;
    Mix_Chunk* chunk;  // device format: signed 16-bit, stereo, 44100 Hz
    uint8_t loop;      // low byte of the loop argument; 1 repeats
};

// One record per mixer channel. `freq` and `volume` are written by the
// main thread without the audio lock, so they are atomic words; every
// other field changes only under the lock.
struct ChannelRecord {
    std::atomic<int32_t> freq;    // 256 = the sound's own speed
    std::atomic<int32_t> volume;  // 0..511 as given to `sound`
    int32_t channel;
    int32_t sound_code;
    int32_t pos;  // read position in the sample, in 16-bit values
    // The effect has asked the mixer to end the channel (once per start).
    bool ending;
};

struct SongSlot {
    uint8_t* data;  // private copy of the file; non-null marks the slot used
    int32_t loop;   // non-zero repeats forever
    Mix_Music* music;
    SDL_RWops* rw;  // stream over `data` the music reads from
};

extern SoundSlot sonido[SOUND_SLOTS];
extern ChannelRecord channels[CHANNEL_RECORDS];
extern SongSlot cancion[SONG_SLOTS];

// True once InitSound has opened the audio device.
extern bool audio_open;

}  // namespace qor
