// Raw sound becomes an 8-bit mono 11025 Hz WAV; WAV files pass unchanged;
// header words that would crash SDL's loader are caught first.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sound/mixer.h"
#include "sound/pcm_to_wav.h"
#include "sound/wav_limits.h"
#include "tests/sound/wav_builder.h"

namespace {

using qortest::WavSpec;
using qortest::wav_file;
using namespace std::string_literals;

// The buffer has room for the header plus the input and is filled with 0xEE, so any byte pcm2wav
// leaves unwritten shows up in the comparisons.
std::string wrap(const std::string& in) {
    std::vector<uint8_t> out(in.size() + qor::WAV_HEADER_BYTES, 0xEE);
    qor::pcm2wav(reinterpret_cast<const uint8_t*>(in.data()), uint32_t(in.size()), out.data());
    return std::string(out.begin(), out.end());
}

TEST(PcmToWav, RawBytesGetTheHeaderOfEightBitMonoAt11025) {
    const std::string raw = "\x80\x10\xF0\x00\xFF"s;
    std::string expected = wav_file({.encoding = 1, .channels = 1, .rate = 11025, .bits = 8, .samples = raw});
    EXPECT_EQ(wrap(raw), expected);
    // The sizes: RIFF length = size + 36, data length = size.
    EXPECT_EQ(uint8_t(expected[4]), 5 + 36);
    EXPECT_EQ(uint8_t(expected[40]), 5);
}

// IsWAV looks for RIFF at offset 0 and WAVE at offset 8, with a zero size word in between in the
// short cases; any other input, empty included, is wrapped as raw sound, so its output carries
// those two tags.
TEST(PcmToWav, OnlyRiffWithWaveIsTakenAsWav) {
    const std::string wav = wav_file({.samples = std::string(8, '\x11')});
    struct Case {
        std::string data;
        bool is_wav;
    };
    const Case cases[] = {
        {wav, true},
        {"RIFF\0\0\0\0WAVE"s, true},              // exactly twelve bytes
        {"RIFF\0\0\0\0WAV"s, false},              // too short to hold the tag
        {"RIFX\0\0\0\0WAVEfmt "s, false},
        {"RIFF\0\0\0\0AVI fmt "s, false},
        {"OggS\0\0\0\0\0\0\0\0\0\0\0\0"s, false},  // any other file is raw sound
        {"", false},
    };
    for (const Case& c : cases) {
        // PrintToString shows the binary bytes escaped in the failure trace.
        SCOPED_TRACE(testing::PrintToString(c.data));
        EXPECT_EQ(qor::IsWAV(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size()), c.is_wav);
        std::string out = wrap(c.data);
        if (c.is_wav)
            EXPECT_EQ(out.substr(0, c.data.size()), c.data);
        else
            EXPECT_EQ(out.substr(0, 4) + out.substr(8, 4), "RIFFWAVE");
    }
}

// Each file is judged twice with the same growth limit, as a sound and as a song; the verdicts
// differ only where a song is streamed: a data length past the file's end and a JUNK chunk before
// the format pass only as a song.
TEST(WavLimits, HeaderWordsThatWouldCrashTheLoadersAreRefused) {
    struct Case {
        const char* what;
        std::string file;
        bool refused_as_sound, refused_as_song;
    };
    // Rates from 1000 to 384000 pass while 999 and 384001 fail, and one to eight channels pass.
    const std::string some(400, '\x40');
    const std::string good = wav_file({.samples = some});
    // A chunk put in front of the format chunk.
    auto before_format = [&](const std::string& chunk) { return good.substr(0, 12) + chunk + good.substr(12); };
    const Case cases[] = {
        {"plain stereo 16-bit", good, false, false},
        {"8-bit mono at 11025", wav_file({.channels = 1, .rate = 11025, .bits = 8, .samples = some}), false, false},
        {"lowest rate taken", wav_file({.channels = 1, .rate = 1000, .bits = 8, .samples = some}), false, false},
        {"highest rate taken", wav_file({.rate = 384000, .samples = some}), false, false},
        {"rate 384001", wav_file({.rate = 384001, .samples = some}), true, true},
        {"rate 10 MHz", wav_file({.channels = 1, .rate = 10000000, .bits = 8, .samples = some}), true, true},
        {"longer format chunk", wav_file({.fmt_length = 18, .samples = some}), false, false},
        {"rate 0", wav_file({.rate = 0, .samples = some}), true, true},
        {"rate 999", wav_file({.channels = 1, .rate = 999, .bits = 8, .samples = some}), true, true},
        {"no channels", wav_file({.channels = 0, .samples = some}), true, true},
        {"eight channels", wav_file({.channels = 8, .samples = some}), false, false},
        {"256 channels", wav_file({.channels = 256, .rate = 76561, .bits = 8, .samples = some}), true, true},
        {"format chunk shorter than its record", wav_file({.fmt_length = 14, .samples = some}), true, true},
        // Read whole, the data would be allocated at the stated length
        // first; streamed, they are read as far as they go.
        {"data length near 2^32", wav_file({.samples = some, .declared_data = 0xFFFFFFF0u}), true, false},
        {"data length one more than the file", wav_file({.samples = some, .declared_data = 401}), true, false},
        {"no data chunk", good.substr(0, 36), true, true},
        {"ADPCM with blocks of 0 bytes", wav_file({.encoding = 2, .channels = 1, .rate = 11025, .bits = 4, .samples = some}), true, true},
        {"cut inside the format chunk", good.substr(0, 30), true, true},
        {"LIST chunk before the format", before_format("LIST" + std::string("\4\0\0\0abcd", 8)), false, false},
        {"JUNK chunk before the format", before_format("JUNK" + std::string("\4\0\0\0abcd", 8)), false, true},
        {"other chunk before the format", before_format("cue " + std::string("\4\0\0\0abcd", 8)), true, true},
        {"chunk before the format too long", before_format("LIST" + std::string("\xF0\xFF\xFF\xFF" "abcd", 8)), true, true},
        {"chunk after the format too long", good.substr(0, 36) + "cue " + std::string("\xF0\xFF\xFF\x0F", 4) + good.substr(36), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint8_t* f = reinterpret_cast<const uint8_t*>(c.file.data());
        // 1 << 20 is 1048576 bytes, far above the 6400 that 400 bytes of 8-bit mono at 11025 grow
        // to.
        const char* why = qor::wav_unsafe_reason(f, c.file.size(), 1 << 20, qor::WavUse::sound);
        EXPECT_EQ(why != nullptr, c.refused_as_sound) << (why ? why : "");
        why = qor::wav_unsafe_reason(f, c.file.size(), 1 << 20, qor::WavUse::song);
        EXPECT_EQ(why != nullptr, c.refused_as_song) << (why ? why : "");
    }
}

// verdict passes no use, so the call's default use applies, and the limit is its argument.
TEST(WavLimits, SoundsThatWouldGrowPastTheLimitAreRefused) {
    // 8-bit mono at 11025 grows sixteen times: 2 (16-bit) x 2 (stereo) x 4.
    auto verdict = [](uint32_t rate, uint16_t channels, uint16_t bits, size_t bytes, int64_t limit) {
        std::string f = wav_file({.channels = channels, .rate = rate, .bits = bits, .samples = std::string(bytes, '\x01')});
        return qor::wav_unsafe_reason(reinterpret_cast<const uint8_t*>(f.data()), f.size(), limit) != nullptr;
    };
    // 1000 × 16 = 16000 equals the limit and passes; 1001 gives 16016 and is refused.
    EXPECT_FALSE(verdict(11025, 1, 8, 1000, 16000));
    EXPECT_TRUE(verdict(11025, 1, 8, 1001, 16000));
    // 44100 stereo 16-bit does not grow: 16000 bytes pass, and 16004, the next whole frame of 4
    // bytes, fails.
    EXPECT_FALSE(verdict(44100, 2, 16, 16000, 16000));
    EXPECT_TRUE(verdict(44100, 2, 16, 16004, 16000));
    // A rate between doublings counts as the next one: 22000 -> 88000.
    EXPECT_TRUE(verdict(22000, 2, 16, 4001, 16000));
    // By these two cases 22000 stereo 16-bit grows four times: 4000 × 4 = 16000 passes, 4001 × 4 =
    // 16004 fails.
    EXPECT_FALSE(verdict(22000, 2, 16, 4000, 16000));
}

}  // namespace
