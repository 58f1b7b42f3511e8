// The main thread loads, plays, changes, stops and unloads sounds and
// songs while SDL's audio thread runs the pitch effect as fast as it can
// (the disk driver, writing to /dev/null with no delay). The ThreadSanitizer
// build runs these with no report; every build checks that nothing
// crashes and that the tables stay whole.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "sound/mixer.h"
#include "sound/songs.h"
#include "sound/sound.h"
#include "sound/sound_tables.h"
#include "tests/sound/wav_builder.h"

namespace {

void open_fast_mixer() {
    // Only honoured by the first InitSound of the process.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    qor::clear_sound_tables();
    qor::InitSound();
}

std::string tone(size_t values) {
    std::string s;
    for (size_t i = 0; i < values; i++) qortest::put_le(s, uint16_t(int16_t((i * 331) % 16000 + 1)), 2);
    return qortest::wav_file({.samples = s});
}

int32_t load(const std::string& wav, int32_t loop) {
    return qor::LoadSound(reinterpret_cast<const uint8_t*>(wav.data()), wav.size(), loop);
}

template <class F>
void for_a_while(int ms, F step) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (unsigned i = 0; std::chrono::steady_clock::now() < end; i++) step(i);
}

TEST(SoundThreads, EffectRunsWhileTheMainThreadChangesChannelsAndSounds) {
    open_fast_mixer();
    ASSERT_TRUE(qor::audio_open);
    const std::string looping = tone(3000), once = tone(500);
    int32_t a = load(looping, 1), b = load(once, 0);
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    int32_t moved = 0;  // positions the effect was seen to advance
    for_a_while(400, [&](unsigned i) {
        qor::PlaySound(i % 3 ? a : b, int32_t(i * 37 % 600) - 50, int32_t(i * 53 % 1400) - 100);
        qor::ChangeSound(int32_t(i % 10) - 1, int32_t(i % 512), int32_t(i * 7 % 2000));
        SDL_LockAudio();
        for (int c = 0; c < MIX_CHANNELS; c++) moved += qor::channels[c].pos > 0;
        SDL_UnlockAudio();
        if (i % 5 == 0) qor::StopSound(int32_t(i % 9) - 1);
        if (i % 17 == 0) {
            // The looping sound goes away while it plays on some channels
            // and comes back, usually into the same slot.
            qor::UnloadSound(a);
            a = load(looping, 1);
            ASSERT_GE(a, 0);
        }
        EXPECT_LE(qor::IsPlayingSound(-1), MIX_CHANNELS);
    });
    EXPECT_GT(moved, 0) << "the effect never ran";
    qor::StopSound(-1);
    qor::UnloadSound(a);
    qor::UnloadSound(b);
    for (const qor::SoundSlot& s : qor::sonido) EXPECT_FALSE(s.in_use);
}

TEST(SoundThreads, SongsComeAndGoWhileTheyPlay) {
    open_fast_mixer();
    ASSERT_TRUE(qor::audio_open);
    // A WAV file is music to SDL_mixer as well.
    const std::string song = tone(20000);
    const uint8_t* data = reinterpret_cast<const uint8_t*>(song.data());
    for_a_while(300, [&](unsigned i) {
        int32_t code = qor::LoadSong(data, song.size(), int32_t(i & 1));
        ASSERT_GE(code, 0);
        EXPECT_EQ(qor::PlaySong(code), 1);
        if (i % 3 == 0) qor::StopSong();
        qor::UnloadSong(code);
    });
    for (const qor::SongSlot& s : qor::cancion) EXPECT_EQ(s.data, nullptr);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

}  // namespace
