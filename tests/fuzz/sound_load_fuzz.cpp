// Sound and song files are outside input: whatever the bytes, loading
// gives a sound or song code or -1, and what loads can be played and
// unloaded. SDL_mixer's own decoders are part of the path.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "sound/mixer.h"
#include "sound/songs.h"
#include "sound/sound.h"

// SDL's WAV reader and some of SDL_mixer's loaders keep what they have
// read when a later part of a damaged file is refused; those leaks are
// theirs and outside our reach (our own allocations are not made inside
// either library, so they are still checked).
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL-1.2.so\nleak:libSDL_mixer-1.2.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    qor::clear_sound_tables();
    qor::InitSound();
    // Every refused input says why on standard output.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int32_t code = qor::LoadSound(data, size, 1);
    if (code >= 0) {
        int32_t channel = qor::PlaySound(code, 256, 300);
        if (channel >= 0) qor::ChangeSound(channel, 128, 1024);
        qor::UnloadSound(code);
        if (channel >= 0 && qor::IsPlayingSound(channel)) std::abort();  // unloading stops it
    }
    int32_t song = qor::LoadSong(data, size, 0);
    if (song >= 0) {
        qor::PlaySong(song);
        qor::UnloadSong(song);
    }
    return 0;
}
