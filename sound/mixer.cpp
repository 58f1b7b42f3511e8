#include "sound/mixer.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/progress.h"
#include "sound/freq_effect.h"
#include "sound/pcm_to_wav.h"
#include "sound/sound.h"
#include "sound/sound_tables.h"
#include "sound/wav_limits.h"

namespace qor {

void InitSound() {
    static bool started = false;
    if (started) return;
    started = true;

    constexpr int ALL_DECODERS = MIX_INIT_FLAC | MIX_INIT_MOD | MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_FLUIDSYNTH;
    const int granted = Mix_Init(ALL_DECODERS);
    if ((granted & ALL_DECODERS) != ALL_DECODERS) progress("Mix_Init error: %s\n", Mix_GetError());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0 ||
        Mix_OpenAudio(MIXER_RATE, AUDIO_S16LSB, 2, MIXER_CHUNK_SAMPLES) < 0) {
        std::fprintf(stderr, "Unable to initialize audio: %s\n", Mix_GetError());
    } else {
        audio_open = true;
    }

    struct Decoder {
        int flag;
        const char* name;
    };
    const Decoder decoders[] = {{MIX_INIT_FLAC, "FLAC "}, {MIX_INIT_MOD, "MOD "}, {MIX_INIT_MP3, "MP3 "},
                                {MIX_INIT_OGG, "OGG "}, {MIX_INIT_FLUIDSYNTH, "FLUIDSYNTH "}};
    if ((granted & ALL_DECODERS) == 0) progress("None");
    for (const Decoder& d : decoders)
        if (granted & d.flag) progress("%s", d.name);
    progress("\n");
    std::fflush(stdout);
}

int32_t LoadSound(const uint8_t* data, size_t size, int32_t loop) {
    int32_t code = 0;
    while (code < SOUND_SLOTS && sonido[code].in_use) code++;
    if (code == SOUND_SLOTS) return -1;

    // The work buffer has slack after the file, all of it cleared, so a
    // WAV header that claims a little more than the file holds reads zeros.
    constexpr size_t SLACK = 255;
    if (size > size_t(INT_MAX) - SLACK) return -1;
    // Raw sound grows sixteen times (16-bit, stereo, four times the rate):
    // refuse what is too long before copying it.
    if (!IsWAV(data, size) && int64_t(size) > MAX_SAMPLE_BYTES / 16) {
        progress("Mix_LoadWAV: the sound is too long\n");
        return -1;
    }
    const size_t work_size = size + SLACK;
    uint8_t* work = static_cast<uint8_t*>(std::calloc(work_size, 1));
    if (!work) return -1;
    pcm2wav(data, uint32_t(size), work);

    // SDL's loader trusts the header's format words; some values make it
    // divide by zero, spin for ever or overflow its byte counts.
    if (const char* why = wav_unsafe_reason(work, work_size, MAX_SAMPLE_BYTES)) {
        progress("Mix_LoadWAV: %s\n", why);
        std::free(work);
        return -1;
    }
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromMem(work, int(work_size)), 1);
    std::free(work);
    if (!chunk) {
        progress("Mix_LoadWAV: %s\n", Mix_GetError());
        return -1;
    }
    SDL_LockAudio();
    sonido[code] = SoundSlot{1, chunk, uint8_t(loop)};
    SDL_UnlockAudio();
    return code;
}

void UnloadSound(int32_t code) {
    if (code < 0 || code >= SOUND_SLOTS || !sonido[code].in_use) return;
    // Under the lock from the moment the sample's channels stop until the
    // slot is empty: no effect can see the sample once it is freed.
    SDL_LockAudio();
    Mix_FreeChunk(sonido[code].chunk);
    sonido[code] = SoundSlot{0, nullptr, 0};
    SDL_UnlockAudio();
}

int32_t PlaySound(int32_t code, int32_t volume, int32_t freq) {
    if (code < 0 || code >= SOUND_SLOTS || !sonido[code].in_use) return -1;
    // The whole start under the lock: the first block the channel mixes
    // already has its record, its effect and its volume.
    SDL_LockAudio();
    const int channel = Mix_PlayChannelTimed(-1, sonido[code].chunk, -1, -1);
    if (channel < 0 || channel >= CHANNEL_RECORDS) {
        if (channel >= 0) Mix_HaltChannel(channel);
        SDL_UnlockAudio();
        return -1;
    }
    ChannelRecord& rec = channels[channel];
    rec.freq.store(freq, std::memory_order_relaxed);
    rec.volume.store(volume, std::memory_order_relaxed);
    rec.channel = channel;
    rec.sound_code = code;
    rec.pos = 0;
    rec.ending = false;
    // A channel stopped by freeing its sample keeps its effects; a second
    // copy of the effect would advance the position twice.
    Mix_UnregisterEffect(channel, freqEffect);
    Mix_RegisterEffect(channel, freqEffect, nullptr, nullptr);
    Mix_Volume(channel, volume / 2);
    SDL_UnlockAudio();
    return channel;
}

namespace {

bool channel_or_all(int32_t channel) { return channel == -1 || (channel >= 0 && channel < CHANNEL_RECORDS); }

// SDL_mixer reads a channel's state without its lock, and while it mixes
// the block in which a repeating sample wraps, the channel reads as idle
// for a moment: asked then, a playing sound would seem to have ended.
int playing_locked(int32_t channel) {
    SDL_LockAudio();
    int n = Mix_Playing(channel);
    SDL_UnlockAudio();
    return n;
}

}  // namespace

void StopSound(int32_t channel) {
    if (!channel_or_all(channel)) return;
    if (playing_locked(channel)) Mix_HaltChannel(channel);
}

void ChangeSound(int32_t channel, int32_t volume, int32_t freq) {
    if (channel < 0 || channel >= CHANNEL_RECORDS) return;
    channels[channel].freq.store(freq, std::memory_order_relaxed);
    channels[channel].volume.store(volume, std::memory_order_relaxed);
    SDL_LockAudio();
    Mix_Volume(channel, volume / 2);
    SDL_UnlockAudio();
}

int32_t IsPlayingSound(int32_t channel) {
    if (!channel_or_all(channel)) return 0;
    return playing_locked(channel);
}

}  // namespace qor
