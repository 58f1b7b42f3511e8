#include "sound/songs.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "sound/aiff_limits.h"
#include "sound/pcm_to_wav.h"
#include "sound/sound_tables.h"
#include "sound/wav_limits.h"

namespace qor {

namespace {

bool song_code(int32_t code) { return code >= 0 && code < SONG_SLOTS && cancion[code].data; }

}  // namespace

int32_t LoadSong(const uint8_t* data, size_t size, int32_t loop) {
    // SDL's memory streams count bytes in an int.
    if (size > size_t(INT_MAX)) return -1;
    // WAV and AIFF music go through the same converter as WAV sounds; a
    // song streams, so only the header words matter, not its length.
    if (IsWAV(data, size) && wav_unsafe_reason(data, size, INT64_MAX, WavUse::song)) return -1;
    if (is_aiff(data, size) && aiff_unsafe_reason(data, size)) return -1;
    SDL_RWops* trial_rw = SDL_RWFromConstMem(data, int(size));
    if (!trial_rw) return -1;
    Mix_Music* trial = Mix_LoadMUS_RW(trial_rw);
    if (!trial) {
        SDL_FreeRW(trial_rw);
        return -1;
    }
    Mix_FreeMusic(trial);
    SDL_FreeRW(trial_rw);

    int32_t code = 0;
    while (code < SONG_SLOTS && cancion[code].data) code++;
    if (code == SONG_SLOTS) return -1;
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!copy) return -1;
    std::memcpy(copy, data, size);
    SongSlot& s = cancion[code];
    s.data = copy;
    s.loop = loop;
    s.rw = SDL_RWFromMem(copy, int(size));
    s.music = s.rw ? Mix_LoadMUS_RW(s.rw) : nullptr;
    return code;
}

int32_t PlaySong(int32_t code) {
    if (!song_code(code)) return -1;
    Mix_HaltMusic();
    if (cancion[code].music) Mix_PlayMusic(cancion[code].music, cancion[code].loop ? -1 : 0);
    return 1;
}

void StopSong() { Mix_HaltMusic(); }

void UnloadSong(int32_t code) {
    if (!song_code(code)) return;
    SongSlot& s = cancion[code];
    // The music stops (under the mixer's lock) before the data it streams
    // from go away.
    Mix_FreeMusic(s.music);
    std::free(s.data);
    if (s.rw) SDL_FreeRW(s.rw);
    s = SongSlot{nullptr, 0, nullptr, nullptr};
}

}  // namespace qor
