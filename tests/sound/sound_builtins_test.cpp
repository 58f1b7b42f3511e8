// The sound built-ins in process, with the mixer open on SDL's dummy
// driver: the tables, the argument clamps, the channels, bad files.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "library/builtins.h"
#include "tests/runtime/expect_error.h"
#include "runtime/startup.h"
#include "tests/sound/sound_fixture.h"

namespace {

using namespace qortest;
using qor::sonido;
using namespace std::string_literals;

// Adds nothing to SoundTest, whose SetUp and TearDown halt every channel and unload every sound
// and song, so each test starts with every slot and channel free.
class SoundBuiltins : public SoundTest {};

// Loads fill the table from slot 0 in order, and a load past SOUND_SLOTS answers -1. Unloading
// answers with the code it was given, so a second unload of slot 5, or a code that names no slot,
// just comes back unchanged. The next load then reuses 5 as the lowest free slot.
TEST_F(SoundBuiltins, LoadTakesTheFirstFreeSlotUntilTheTableIsFull) {
    write_file("a.wav", device_wav(64));
    for (int i = 0; i < qor::SOUND_SLOTS; i++) ASSERT_EQ(load(qor::bi_load_pcm, "a.wav", 0), i);
    EXPECT_EQ(load(qor::bi_load_pcm, "a.wav", 0), -1);
    EXPECT_EQ(call(qor::bi_unload_pcm, {5}), 5);
    EXPECT_EQ(call(qor::bi_unload_pcm, {5}), 5);  // a free slot: nothing happens
    EXPECT_FALSE(sonido[5].in_use);
    for (int32_t code : {-1, 128, INT_MIN, INT_MAX}) EXPECT_EQ(call(qor::bi_unload_pcm, {code}), code);
    EXPECT_EQ(load(qor::bi_load_pcm, "a.wav", 0), 5);
}

// The loop flag is stored as uint8_t(loop). 257 is 0x101 and keeps 1, -255 is 0xFFFFFF01 and keeps
// 1 as well, and 2 keeps 2. With the table empty the five loads take slots 0 to 4 in order, which
// is why slots 1 and 4 are the ones checked.
TEST_F(SoundBuiltins, TheLoopArgumentKeepsItsLowByte) {
    write_file("a.wav", device_wav(64));
    for (int32_t loop : {1, 257, 2, 0, -255}) {
        int32_t code = load(qor::bi_load_pcm, "a.wav", loop);
        ASSERT_GE(code, 0);
        EXPECT_EQ(sonido[code].loop, uint8_t(loop)) << loop;
    }
    EXPECT_EQ(sonido[1].loop, 1);  // 257 loops
    EXPECT_EQ(sonido[4].loop, 1);  // -255 too: its low byte is 1
}

TEST_F(SoundBuiltins, SamplesAreHeldInTheDeviceFormat) {
    // A device-format WAV stays as it is.
    std::string wav = device_wav(1000);
    write_file("a.wav", wav);
    int32_t code = load(qor::bi_load_pcm, "a.wav", 0);
    ASSERT_GE(code, 0);
    // wav_file's header with a 16-byte format chunk is 44 bytes (RIFF 12, fmt 8 + 16, data 8), so
    // the 1000 values are the 2000 bytes from offset 44.
    ASSERT_EQ(sonido[code].chunk->alen, 2000u);
    EXPECT_EQ(std::memcmp(sonido[code].chunk->abuf, wav.data() + 44, 2000), 0);

    // Anything else is 8-bit unsigned mono at 11025 Hz: every byte becomes
    // four frames of two 16-bit values (b - 128) * 256.
    const std::string raw = "\x00\x80\xFF\x40\xC0 any text"s;
    write_file("b.raw", raw);
    code = load(qor::bi_load_pcm, "b.raw", 0);
    ASSERT_GE(code, 0);
    // Each input byte becomes 8 values of 2 bytes each, so the 14 bytes give 224.
    ASSERT_EQ(sonido[code].chunk->alen, raw.size() * 16);
    const int16_t* v = reinterpret_cast<const int16_t*>(sonido[code].chunk->abuf);
    // Value i comes from byte i / 8. For example 0x40 gives (64 - 128) * 256 = -16384, 0x00 gives
    // -32768 and 0xFF gives 32512.
    for (size_t i = 0; i < raw.size() * 8; i++)
        ASSERT_EQ(v[i], int16_t((uint8_t(raw[i / 8]) - 128) * 256)) << i;
}

// load runs the built-in silenced and only sees -1. call_builtin, with the file name put at word
// NAME, lets the same failure raise runtime error 128 for a sound and 167 for a song.
TEST_F(SoundBuiltins, MissingFilesRaiseTheirErrors) {
    EXPECT_EQ(load(qor::bi_load_pcm, "nothere.wav", 0), -1);
    EXPECT_EQ(load(qor::bi_load_song, "nothere.ogg", 0), -1);
    put_text(NAME, "nothere.wav");
    EXPECT_RUNTIME_ERROR(128, call_builtin(qor::bi_load_pcm, {NAME, 0}));
    EXPECT_RUNTIME_ERROR(167, call_builtin(qor::bi_load_song, {NAME, 0}));
}

TEST_F(SoundBuiltins, DamagedFilesAreRefused) {
    const std::string wav = device_wav(400);
    std::string ogg;
    // make_ogg needs sox and oggenc. Without them ogg stays empty and the assertion stops the
    // test.
    if (make_ogg("song", "0.2")) ogg = read_file("song.ogg");
    ASSERT_FALSE(ogg.empty());
    const std::string mod = tiny_mod();
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The format chunk's fields sit at bytes 20 to 35 and the data header at 36 to 43, so 30 bytes
    // cut inside the first and 40 inside the second. The other cases are whole files whose header
    // words lie about length, rate, channels, bits or encoding.
    const Case sounds[] = {
        {"WAV cut inside its format chunk", wav.substr(0, 30)},
        {"WAV cut before its data", wav.substr(0, 40)},
        {"data length beyond the file", wav_file({.samples = std::string(400, '\1'), .declared_data = 400 + 1000})},
        {"data length near 2^32", wav_file({.samples = std::string(400, '\1'), .declared_data = 0xFFFFFFF0u})},
        {"format chunk of 8 bytes", wav_file({.fmt_length = 8, .samples = std::string(400, '\1')})},
        {"rate 0", wav_file({.rate = 0, .samples = std::string(400, '\1')})},
        {"rate 100", wav_file({.channels = 1, .rate = 100, .bits = 8, .samples = std::string(400, '\1')})},
        {"no channels", wav_file({.channels = 0, .samples = std::string(400, '\1')})},
        {"0 bits", wav_file({.bits = 0, .samples = std::string(400, '\1')})},
        {"unknown encoding", wav_file({.encoding = 0x55, .samples = std::string(400, '\1')})},
    };
    for (const Case& c : sounds) {
        SCOPED_TRACE(c.what);
        write_file("bad.wav", c.bytes);
        EXPECT_EQ(load(qor::bi_load_pcm, "bad.wav", 0), -1);
    }
    // Every song case is written as bad.ogg whatever its bytes, a truncated WAV and plain text
    // included.
    const Case songs[] = {
        {"empty file", ""},
        {"OGG cut in its headers", ogg.substr(0, 200)},
        {"OGG with its page tags smashed", std::string(ogg).replace(0, 4, "OggX")},
        {"module cut in its pattern", mod.substr(0, 1500)},
        {"WAV cut inside its format chunk", wav.substr(0, 30)},
        {"text", "just some text, not music at all"},
    };
    for (const Case& c : songs) {
        SCOPED_TRACE(c.what);
        write_file("bad.ogg", c.bytes);
        EXPECT_EQ(load(qor::bi_load_song, "bad.ogg", 0), -1);
    }
    for (int i = 0; i < qor::SONG_SLOTS; i++) EXPECT_EQ(qor::cancion[i].data, nullptr);
}

TEST_F(SoundBuiltins, SoundsTooLongForTheMixerAreRefused) {
    // A 200 MB file (sparse: all zeros) is 200 MB of raw sound, 3.2 GB in
    // the device format; as a song it is no music at all.
    write_file("big.raw", "");
    // truncate extends the empty file to 200 << 20 = 209,715,200 zero bytes. At 16 device-format
    // bytes per raw byte that would be 3,355,443,200 bytes.
    ASSERT_EQ(truncate("big.raw", off_t(200) << 20), 0);
    EXPECT_EQ(load(qor::bi_load_pcm, "big.raw", 0), -1);
    EXPECT_EQ(load(qor::bi_load_song, "big.raw", 0), -1);
    EXPECT_FALSE(sonido[0].in_use);
    EXPECT_EQ(qor::cancion[0].data, nullptr);
    // One byte more than the 64 MiB of raw sound that grow to the 1 GiB
    // the mixer takes at most.
    std::vector<uint8_t> raw((size_t(64) << 20) + 1, 0x90);
    // LoadSound takes bytes in memory with no file. Since (64 << 20) * 16 = 1 << 30, the one extra
    // byte puts this buffer over the limit.
    EXPECT_EQ(qor::LoadSound(raw.data(), raw.size(), 0), -1);
    // An empty file is raw sound without a single sample: SDL_mixer
    // refuses the empty data chunk.
    EXPECT_EQ(qor::LoadSound(raw.data(), 0, 0), -1);
}

TEST_F(SoundBuiltins, SoundClampsVolumeAndFrequency) {
    write_file("a.wav", device_wav(44100));
    // Loop 1 keeps the half-second sound (22050 stereo frames) playing, so each channel is still
    // busy when checked.
    int32_t code = load(qor::bi_load_pcm, "a.wav", 1);
    struct Case {
        int32_t volume, freq;
        int32_t kept_volume, kept_freq, mixer_volume;
    };
    // The kept volume is clamped to 0..511 and the frequency raised to at least 8. The mixer gets
    // half the kept volume, capped at 128: 128 gives 64, and 400 or 511 give 128.
    const Case cases[] = {
        {-5, 3, 0, 8, 0},
        {INT_MIN, INT_MIN, 0, 8, 0},
        {400, 256, 400, 256, 128},
        {INT_MAX, 8, 511, 8, 128},
        {128, 9, 128, 9, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        int32_t ch = call(qor::bi_sound, {code, c.volume, c.freq});
        ASSERT_GE(ch, 0);
        EXPECT_EQ(qor::channels[ch].volume.load(), c.kept_volume);
        EXPECT_EQ(qor::channels[ch].freq.load(), c.kept_freq);
        EXPECT_EQ(Mix_Volume(ch, -1), c.mixer_volume);
        EXPECT_EQ(qor::channels[ch].sound_code, code);
        Mix_HaltChannel(ch);
    }
    // Above 1024 the record keeps the value until the effect clamps it.
    int32_t ch = call(qor::bi_sound, {code, 256, INT_MAX});
    ASSERT_GE(ch, 0);
    int32_t f = qor::channels[ch].freq.load();
    EXPECT_TRUE(f == INT_MAX || f == 1024) << f;
    // Only slot 0 holds a sound, so the free slot 9 answers -1 just like the codes out of range.
    for (int32_t bad : {-1, 128, 200, INT_MIN, INT_MAX, 9}) EXPECT_EQ(call(qor::bi_sound, {bad, 256, 256}), -1) << bad;
}

TEST_F(SoundBuiltins, ChannelsAreCountedStoppedAndChanged) {
    write_file("a.wav", device_wav(44100));
    int32_t code = load(qor::bi_load_pcm, "a.wav", 1);
    std::vector<int32_t> used;
    // With every channel free, each play takes the lowest free one, so the plays land on 0 to
    // MIX_CHANNELS - 1 in order.
    for (int i = 0; i < MIX_CHANNELS; i++) used.push_back(call(qor::bi_sound, {code, 256, 256}));
    for (int i = 0; i < MIX_CHANNELS; i++) EXPECT_EQ(used[size_t(i)], i);
    EXPECT_EQ(call(qor::bi_sound, {code, 256, 256}), -1);  // every channel busy
    // A channel of -1 asks for the number of playing channels. A real channel number answers 1 or
    // 0.
    EXPECT_EQ(call(qor::bi_is_playing_sound, {-1}), MIX_CHANNELS);
    EXPECT_EQ(call(qor::bi_is_playing_sound, {3}), 1);

    EXPECT_EQ(call(qor::bi_stop_sound, {3}), 0);
    EXPECT_EQ(call(qor::bi_is_playing_sound, {3}), 0);
    EXPECT_EQ(call(qor::bi_is_playing_sound, {-1}), MIX_CHANNELS - 1);
    EXPECT_EQ(call(qor::bi_sound, {code, 256, 256}), 3);  // the free one

    // change_sound clamps the same way as sound and answers with the channel. 1000 becomes 511
    // with a mixer volume of 128 and frequency 2 becomes 8; later 100 gives a mixer volume of 50.
    EXPECT_EQ(call(qor::bi_change_sound, {2, 1000, 2}), 2);
    EXPECT_EQ(qor::channels[2].volume.load(), 511);
    EXPECT_EQ(qor::channels[2].freq.load(), 8);
    EXPECT_EQ(Mix_Volume(2, -1), 128);
    EXPECT_EQ(call(qor::bi_change_sound, {2, 100, 700}), 2);
    EXPECT_EQ(qor::channels[2].freq.load(), 700);
    EXPECT_EQ(Mix_Volume(2, -1), 50);

    // Channels outside the table answer 0 and change nothing; SDL_mixer
    // itself would index its channel table with them.
    for (int32_t bad : {-2, 64, 1000, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(call(qor::bi_is_playing_sound, {bad}), 0);
        EXPECT_EQ(call(qor::bi_stop_sound, {bad}), 0);
        // change_sound answers with the channel it was given even though it leaves everything
        // unchanged.
        EXPECT_EQ(call(qor::bi_change_sound, {bad, 0, 8}), bad);
    }
    EXPECT_EQ(call(qor::bi_is_playing_sound, {-1}), MIX_CHANNELS);
    // -1 stands for every channel.
    EXPECT_EQ(call(qor::bi_stop_sound, {-1}), 0);
    EXPECT_EQ(call(qor::bi_is_playing_sound, {-1}), 0);
}

TEST_F(SoundBuiltins, UnloadingAPlayingSoundStopsItsChannels) {
    write_file("a.wav", device_wav(44100));
    // Both slots come from the same file and both loop; a plays on two channels and b on one.
    int32_t a = load(qor::bi_load_pcm, "a.wav", 1);
    int32_t b = load(qor::bi_load_pcm, "a.wav", 1);
    int32_t ca = call(qor::bi_sound, {a, 256, 256});
    int32_t cb = call(qor::bi_sound, {b, 256, 256});
    int32_t ca2 = call(qor::bi_sound, {a, 256, 256});
    // Unloading a halts both of its channels and leaves b's channel playing.
    call(qor::bi_unload_pcm, {a});
    EXPECT_EQ(call(qor::bi_is_playing_sound, {ca}), 0);
    EXPECT_EQ(call(qor::bi_is_playing_sound, {ca2}), 0);
    EXPECT_EQ(call(qor::bi_is_playing_sound, {cb}), 1);
}

// Each answers with its first argument: change_channel 3, set_song_pos 77, play_cd 5, and the rest
// 0.
TEST_F(SoundBuiltins, RemainsOfOlderInterfacesAnswerWithoutEffect) {
    struct Case {
        const char* name;
        void (*fn)();
        std::initializer_list<int32_t> args;
        int32_t result;
    };
    const Case cases[] = {
        {"change_channel", qor::bi_change_channel, {3, 999, -4}, 3},
        {"reset_sound", qor::bi_reset_sound, {0}, 0},
        {"set_song_pos", qor::bi_set_song_pos, {77}, 77},
        {"get_song_pos", qor::bi_get_song_pos, {0}, 0},
        {"get_song_line", qor::bi_get_song_line, {0}, 0},
        {"play_cd", qor::bi_play_cd, {5, 1}, 5},
        {"stop_cd", qor::bi_stop_cd, {0}, 0},
        {"is_playing_cd", qor::bi_is_playing_cd, {0}, 0},
        {"stop_song", qor::bi_stop_song, {0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call(c.fn, c.args), c.result);
    }
    // setup must point G_setup words into mem before set_volume uses it. The call raises setup[5]
    // from -3 to 0, lowers setup[6] from 40 to 15, and leaves setup[7] and setup[8] as they were.
    qor::setup = qor::mem + qor::G_setup;
    qor::setup[5] = -3, qor::setup[6] = 40, qor::setup[7] = 9, qor::setup[8] = 99;
    EXPECT_EQ(call(qor::bi_set_volume, {0}), 0);
    EXPECT_EQ(qor::setup[5], 0);
    EXPECT_EQ(qor::setup[6], 15);
    EXPECT_EQ(qor::setup[7], 9);
    EXPECT_EQ(qor::setup[8], 99);
}

TEST_F(SoundBuiltins, SongsPlayOneAtATime) {
    ASSERT_TRUE(make_ogg("song", "0.3"));
    // The two loads take slots 0 and 1. is_playing_song answers 1 only after bi_song has started
    // one.
    EXPECT_EQ(load(qor::bi_load_song, "song.ogg", 1), 0);
    EXPECT_EQ(load(qor::bi_load_song, "song.ogg", 0), 1);
    EXPECT_EQ(call(qor::bi_is_playing_song, {0}), 0);
    EXPECT_EQ(call(qor::bi_song, {0}), 0);
    EXPECT_EQ(call(qor::bi_is_playing_song, {0}), 1);
    // A free slot or a code outside the table leaves the song playing.
    for (int32_t bad : {5, 200, -1, INT_MIN}) {
        // bi_song answers with the code it was given even when that code names no loaded song.
        EXPECT_EQ(call(qor::bi_song, {bad}), bad);
        EXPECT_EQ(call(qor::bi_is_playing_song, {0}), 1) << bad;
    }
    EXPECT_EQ(call(qor::bi_stop_song, {0}), 0);
    EXPECT_EQ(call(qor::bi_is_playing_song, {0}), 0);

    // Unloading a playing song stops it; its slot is taken again.
    call(qor::bi_song, {1});
    // Unloading answers with the code, halts the music that was playing and clears the data
    // pointer. A second unload of the free slot changes nothing, and the next load takes slot 1
    // again.
    EXPECT_EQ(call(qor::bi_unload_song, {1}), 1);
    EXPECT_EQ(call(qor::bi_is_playing_song, {0}), 0);
    EXPECT_EQ(qor::cancion[1].data, nullptr);
    EXPECT_EQ(call(qor::bi_unload_song, {1}), 1);
    EXPECT_EQ(load(qor::bi_load_song, "song.ogg", 0), 1);
    // The song keeps its own copy of the file.
    std::remove("song.ogg");
    call(qor::bi_song, {1});
    EXPECT_EQ(call(qor::bi_is_playing_song, {0}), 1);
}

TEST_F(SoundBuiltins, AModuleLoadsWhenTheMixerDecodesModules) {
    // Mix_Init reports which decoders it loaded; without the module decoder the test is skipped.
    if (!(Mix_Init(MIX_INIT_MOD) & MIX_INIT_MOD)) GTEST_SKIP() << "this SDL_mixer grants no module decoder";
    write_file("tiny.mod", tiny_mod());
    int32_t code = load(qor::bi_load_song, "tiny.mod", 0);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(call(qor::bi_song, {code}), code);
    EXPECT_EQ(call(qor::bi_is_playing_song, {0}), 1);
}

TEST_F(SoundBuiltins, SongTableHoldsAHundredAndTwentyEight) {
    ASSERT_TRUE(make_ogg("s", "0.05"));
    // Every song slot fills in order, and one load more answers -1.
    for (int i = 0; i < qor::SONG_SLOTS; i++) ASSERT_EQ(load(qor::bi_load_song, "s.ogg", 0), i);
    EXPECT_EQ(load(qor::bi_load_song, "s.ogg", 0), -1);
}

}  // namespace

namespace {

// Start-up's sound line, in a fresh process: InitSound works only once.
TEST(InitSound, PrintsTheDecodersItWasGrantedOnce) {
    // The threadsafe style runs the block in a fresh run of the test binary, so InitSound there is
    // the first call in its process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int all = MIX_INIT_FLAC | MIX_INIT_MOD | MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_FLUIDSYNTH;
    // The parent asks Mix_Init for the same decoders to build the expected line: the granted names
    // in flag order, each followed by a space, or None if there are none.
    const int granted = Mix_Init(all);
    std::string line;
    const char* names[] = {"FLAC ", "MOD ", "MP3 ", "OGG ", "FLUIDSYNTH "};
    for (int i = 0; i < 5; i++)
        if (granted & (1 << i)) line += names[i];
    if (line.empty()) line = "None";
    line += "\n";
    // The process id keeps concurrent runs from sharing one output file.
    const std::string out_file = testing::TempDir() + "init_sound_" + std::to_string(getpid()) + ".txt";
    // The child sends stdout to the file and calls InitSound twice. It then checks that the output
    // starts with the error prefix only if some decoder was refused, ends with the decoder line,
    // holds that line once and has one or two newlines. It echoes the output to stderr and exits 0
    // only if all of this holds and the mixer is open.
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            if (!std::freopen(out_file.c_str(), "w", stdout)) std::exit(2);
            qor::InitSound();
            qor::InitSound();  // the second call does nothing
            std::fflush(stdout);
            std::string out = read_file(out_file);
            std::remove(out_file.c_str());
            // "Mix_Init error: ..." first when a decoder was refused, then
            // the decoders' line, once.
            const std::string error = (granted & all) != all ? "Mix_Init error: " : "";
            const bool ok = out.compare(0, error.size(), error) == 0 && out.size() >= line.size() &&
                            out.compare(out.size() - line.size(), line.size(), line) == 0 &&
                            out.find(line) == out.size() - line.size() &&
                            std::count(out.begin(), out.end(), '\n') == (error.empty() ? 1 : 2);
            std::fprintf(stderr, "%s", out.c_str());
            std::exit(ok && qor::audio_open ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// An unknown driver makes InitSound fail. The child expects SDL's error on stderr and audio_open
// false, after which a load answers -1, a play answers -1 and no channel is playing.
TEST(InitSound, WithoutAnAudioDeviceTheGameRunsSilently) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
            qor::clear_sound_tables();
            qor::InitSound();
            std::string wav = qortest::device_wav(100);
            int32_t code = qor::LoadSound(reinterpret_cast<const uint8_t*>(wav.data()), wav.size(), 0);
            std::fprintf(stderr, "load %d play %d playing %d\n", code, qor::PlaySound(0, 256, 256),
                         qor::IsPlayingSound(-1));
            std::exit(qor::audio_open ? 1 : 0);
        },
        testing::ExitedWithCode(0), "Unable to initialize audio: [^\n]+\n(.|\n)*load -1 play -1 playing 0");
}

}  // namespace
