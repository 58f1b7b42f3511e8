// A working directory per test with the mixer open (SDL's dummy driver
// unless the environment names another), and the sound built-ins called
// directly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "sound/mixer.h"
#include "sound/songs.h"
#include "sound/sound.h"
#include "sound/sound_tables.h"
#include "tests/files/file_fixture.h"
#include "tests/sound/wav_builder.h"

namespace qortest {

constexpr int32_t NAME = 1000;  // word of the file name given to loaders

inline void open_mixer() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    qor::InitSound();
}

// Every sound and song unloaded, every channel stopped.
inline void empty_sound_tables() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (int i = 0; i < qor::SOUND_SLOTS; i++) qor::UnloadSound(i);
    for (int i = 0; i < qor::SONG_SLOTS; i++) qor::UnloadSong(i);
}

// A 44100 Hz 16-bit stereo WAV: SDL_mixer keeps its values as they are.
inline std::string device_wav(size_t values) {
    std::string s;
    for (size_t i = 0; i < values; i++) put_le(s, uint16_t(int16_t(i * 97 % 20000 - 10000)), 2);
    return wav_file({.samples = s});
}

// Makes `name`.ogg from a sox tone; false when the tools are missing.
inline bool make_ogg(const std::string& name, const char* seconds) {
    std::string cmd = std::string("sox -q -n -r 44100 -c 2 -b 16 ") + name + ".wav synth " + seconds +
                      " sine 330 2>/dev/null && oggenc -Q " + name + ".wav -o " + name + ".ogg 2>/dev/null";
    return std::system(cmd.c_str()) == 0;
}

// The smallest module with one pattern playing one short square-wave
// sample: a four-channel "M.K." file.
inline std::string tiny_mod() {
    std::string m(20, '\0');
    m.replace(0, 4, "tiny");
    for (int s = 0; s < 31; s++) {
        std::string h(30, '\0');
        if (s == 0) {
            h[22] = 0, h[23] = 16;  // 16 words
            h[25] = 64;             // volume
            h[29] = 1;              // repeat length 1 word: no loop
        }
        m += h;
    }
    m += char(1);    // song length
    m += char(127);
    m += std::string(128, '\0');  // order: pattern 0
    m += "M.K.";
    std::string pattern(1024, '\0');
    pattern[0] = 0x01, pattern[1] = char(0xAC), pattern[2] = 0x10;  // sample 1, period 428
    m += pattern;
    for (int i = 0; i < 32; i++) m += char(i < 16 ? 100 : -100);
    return m;
}

class SoundTest : public FileTest {
   protected:
    void SetUp() override {
        FileTest::SetUp();
        open_mixer();
        ASSERT_TRUE(qor::audio_open);
        empty_sound_tables();
    }
    void TearDown() override {
        empty_sound_tables();
        FileTest::TearDown();
    }
    int32_t call(void (*fn)(), std::initializer_list<int32_t> args) { return call_builtin(fn, args); }
    int32_t load(void (*fn)(), const std::string& file, int32_t loop) {
        put_text(NAME, file);
        return call_silenced(fn, {NAME, loop});
    }
};

}  // namespace qortest
