// Sound heard from the real runtime: SDL's disk audio driver writes the
// mixed stream to a file (SDL_DISKAUDIODELAY=0: as fast as it can), and
// the tests compare it with the output worked out here from the sound
// files sox made.
//
// The mixer runs on its own thread, far ahead of the frames, so a test
// never counts on timing: it finds the block where its sound starts, and
// a game that must let a looping sound play for a while waits for a
// silent sound of known length to end on another channel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/run_util.h"

namespace {

constexpr size_t BLOCK = 2048;  // 16-bit values per mixer block (1024 stereo frames)

using Values = std::vector<int16_t>;

Values values_of(const std::string& bytes) {
    Values v(bytes.size() / 2);
    if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * 2);
    return v;
}

// The samples of a WAV file: the bytes of its data chunk.
Values wav_values(const std::string& wav) {
    size_t at = 12;
    while (at + 8 <= wav.size()) {
        uint32_t len;
        std::memcpy(&len, wav.data() + at + 4, 4);
        if (wav.compare(at, 4, "data") == 0) return values_of(wav.substr(at + 8, len));
        at += 8 + len;
    }
    ADD_FAILURE() << "no data chunk";
    return {};
}

bool sox(const std::string& dir, const std::string& args) {
    // No dither: a silent sound must be all zeros.
    std::string cmd = "cd '" + dir + "' && sox -q -D " + args + " 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// What the mixer writes for one sound played from its start: SDL_mixer
// hands the effect the sound in pieces that end where the sample's data
// end (it repeats the sample for ever), the effect reads at the
// frequency, drops the fraction at the end of every piece, and ends a
// sound that does not loop with silence. `mixer_volume` is 0..128.
Values expected_stream(const Values& src, int freq, bool loop, int mixer_volume, size_t values) {
    Values out(values, 0);
    const int64_t count = int64_t(src.size());
    const int f = freq > 1024 ? 1024 : freq;
    int64_t sdl_pos = 0, pos = 0;
    bool ended = false;
    for (size_t block = 0; block * BLOCK < values && !ended; block++) {
        size_t index = 0;
        while (index < BLOCK && !ended) {
            const int64_t piece = std::min<int64_t>(count - sdl_pos, int64_t(BLOCK - index));
            int64_t i = 0;
            for (; i < piece && pos + (i * f >> 8) < count; i++) {
                size_t o = block * BLOCK + index + size_t(i);
                if (o < values) out[o] = int16_t(src[size_t(pos + (i * f >> 8))] * mixer_volume / 128);
            }
            pos += i * f >> 8;
            if (pos >= count) {
                if (loop)
                    pos = 0;
                else
                    ended = true;
            }
            sdl_pos = (sdl_pos + piece) % count;
            index += size_t(piece);
        }
    }
    return out;
}

// Where the block that starts with `first` lies in the stream (in values),
// or npos.
size_t find_block(const Values& stream, const Values& first) {
    for (size_t at = 0; at + BLOCK <= stream.size(); at += BLOCK)
        if (std::equal(first.begin(), first.begin() + BLOCK, stream.begin() + long(at))) return at;
    return std::string::npos;
}

bool silent(const Values& v, size_t from, size_t to) {
    for (size_t i = from; i < to && i < v.size(); i++)
        if (v[i] != 0) return false;
    return true;
}

// A game: loads the files, runs `body`, exits with the status it leaves.
std::string game(const std::string& body) {
    return "global s, t, q, ch, cq, r\nprogram main\n" + body + "    PUSH \"\"\n    PUSHG r\n    CALLB exit\nend\n";
}

std::string load(const char* var, const std::string& file, int loop) {
    return std::string("    PUSH ") + var + "\n    PUSH \"" + file + "\"\n    PUSH " + std::to_string(loop) +
           "\n    CALLB load_pcm\n    ASSIGNPOP\n";
}

std::string play(const char* channel, const char* sound, int volume, int freq) {
    return std::string("    PUSH ") + channel + "\n    PUSHG " + sound + "\n    PUSH " + std::to_string(volume) +
           "\n    PUSH " + std::to_string(freq) + "\n    CALLB sound\n    ASSIGNPOP\n";
}

// Frames until the channel is idle.
std::string wait_idle(const char* channel, const std::string& label) {
    return "." + label + ":\n    FRAME\n    PUSHG " + std::string(channel) +
           "\n    CALLB is_playing_sound\n    PUSH 0\n    EQ\n    JF ." + label + "\n";
}

std::string set_r(const std::string& push) { return "    PUSH r\n" + push + "    ASSIGNPOP\n"; }

struct Heard {
    e2e::RunResult run;
    Values stream;
    std::string dir;
};

class SoundHeard : public ::testing::Test {
   protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir_ = e2e::fresh_dir("sound_" + name);
        ASSERT_TRUE(sox(dir_, "-n -r 44100 -c 2 -b 16 tone.wav synth 0.25 sine 440 sine 660 gain -3"));
        ASSERT_TRUE(sox(dir_, "-n -r 44100 -c 2 -b 16 other.wav synth 0.2 square 300 square 500 gain -6"));
        ASSERT_TRUE(sox(dir_, "-n -r 44100 -c 2 -b 16 quiet.wav trim 0 1.5"));
        tone_ = wav_values(e2e::read_file(dir_ + "/tone.wav"));
        other_ = wav_values(e2e::read_file(dir_ + "/other.wav"));
        ASSERT_EQ(tone_.size(), 22050u);
    }
    void TearDown() override {
        if (!HasFailure()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    Heard hear(const std::string& source, const std::string& driver = "disk") {
        Heard h;
        std::string qor = e2e::assemble(dir_, "game", source);
        EXPECT_FALSE(qor.empty());
        h.run = e2e::run_game(qor, {},
                              {{"SDL_AUDIODRIVER", driver},
                               {"SDL_DISKAUDIOFILE", dir_ + "/out.raw"},
                               {"SDL_DISKAUDIODELAY", "0"},
                               {"QORVANE_MAX_FRAMES", "500000"}},
                              dir_);
        h.stream = values_of(e2e::read_file(dir_ + "/out.raw"));
        return h;
    }

    // Plays the tone once and checks every value written against the
    // model; returns where the sound starts.
    void check_once(const std::string& file, const Values& src, int volume, int freq, int mixer_volume) {
        SCOPED_TRACE("volume " + std::to_string(volume) + " freq " + std::to_string(freq));
        Heard h = hear(game(load("s", file, 0) + play("ch", "s", volume, freq) + wait_idle("ch", "w") + set_r("    PUSH 7\n")));
        ASSERT_EQ(h.run.status, 7) << h.run.out << h.run.err;
        const int f = std::max(freq, 8);
        // Long enough for the sound to end at the slowest frequency.
        const size_t length = (src.size() * 256 / size_t(std::min(f, 1024)) / BLOCK + 2) * BLOCK;
        Values want = expected_stream(src, f, false, mixer_volume, length);
        if (mixer_volume == 0) {
            EXPECT_TRUE(silent(h.stream, 0, h.stream.size()));
            return;
        }
        size_t at = find_block(h.stream, want);
        ASSERT_NE(at, std::string::npos) << "the sound's first block is not in the output";
        // The game may end before the mixer has written the two spare
        // blocks; the sound itself must all be there.
        const size_t heard = std::min(length, h.stream.size() - at);
        ASSERT_GE(heard + 2 * BLOCK, length);
        EXPECT_TRUE(silent(h.stream, 0, at));
        EXPECT_TRUE(std::equal(want.begin(), want.begin() + long(heard), h.stream.begin() + long(at)));
        EXPECT_TRUE(silent(h.stream, at + heard, h.stream.size())) << "sound after its end";
    }

    std::string dir_;
    Values tone_, other_;
};

TEST_F(SoundHeard, FrequencyResamplesTheSound) {
    for (int freq : {256, 512, 1024, 2000, 300, 8, 3}) check_once("tone.wav", tone_, 256, freq, 128);
}

TEST_F(SoundHeard, AtOwnSpeedAndFullLevelTheSamplesComeOutUnchanged) {
    for (int volume : {256, 400, 511}) {
        Heard h = hear(game(load("s", "tone.wav", 0) + play("ch", "s", volume, 256) + wait_idle("ch", "w")));
        size_t at = find_block(h.stream, tone_);
        ASSERT_NE(at, std::string::npos) << volume;
        EXPECT_TRUE(std::equal(tone_.begin(), tone_.end(), h.stream.begin() + long(at)));
        EXPECT_TRUE(silent(h.stream, at + tone_.size(), h.stream.size()));
    }
}

TEST_F(SoundHeard, OctaveUpEndsInHalfTheTime) {
    Heard h = hear(game(load("s", "tone.wav", 0) + play("ch", "s", 256, 512) + wait_idle("ch", "w")));
    size_t first = 0, last = 0;
    for (size_t i = 0; i < h.stream.size(); i++)
        if (h.stream[i]) last = i, first = first ? first : i;
    // Every other value of the sound, so half as many.
    EXPECT_NEAR(double(last - first), tone_.size() / 2.0, 4.0);
    EXPECT_EQ(h.stream[first + 100], tone_[(first % BLOCK + 100) * 2]);
}

TEST_F(SoundHeard, VolumeIsClampedAndHalvedForTheMixer) {
    check_once("tone.wav", tone_, -5, 256, 0);
    check_once("tone.wav", tone_, 128, 256, 64);
    check_once("tone.wav", tone_, 3, 256, 1);
}

TEST_F(SoundHeard, RawFilePlaysAsEightBitMonoAt11025) {
    ASSERT_TRUE(sox(dir_, "-n -r 11025 -c 1 -b 8 -e unsigned-integer -t raw tone.raw synth 0.1 sine 500 gain -2"));
    const std::string raw = e2e::read_file(dir_ + "/tone.raw");
    ASSERT_EQ(raw.size(), 1103u);
    Values device;
    for (unsigned char b : raw)
        for (int k = 0; k < 8; k++) device.push_back(int16_t((b - 128) * 256));
    check_once("tone.raw", device, 256, 256, 128);
}

// A looping sound plays at 300 while a silent 1.5 s sound runs on another
// channel, then stop_sound ends it; the game answers whether it still
// plays.
std::string looping_game(int loop) {
    return game(load("s", "tone.wav", loop) + load("q", "quiet.wav", 0) + play("ch", "s", 256, 300) +
                play("cq", "q", 256, 256) + wait_idle("cq", "w") +
                "    PUSHG ch\n    CALLB stop_sound\n    POP\n" +
                set_r("    PUSHG ch\n    CALLB is_playing_sound\n    PUSH 10\n    ADD\n"));
}

TEST_F(SoundHeard, LoopingSoundRestartsAfterSilenceToTheEndOfItsBlock) {
    for (int loop : {1, 257}) {
        Heard h = hear(looping_game(loop));
        ASSERT_EQ(h.run.status, 10) << "still playing after stop_sound";
        // 1.5 s at least: six times the tone.
        const size_t length = 6 * tone_.size();
        Values want = expected_stream(tone_, 300, true, 128, length);
        size_t at = find_block(h.stream, want);
        ASSERT_NE(at, std::string::npos);
        ASSERT_LE(at + length, h.stream.size());
        EXPECT_TRUE(std::equal(want.begin(), want.end(), h.stream.begin() + long(at)));
        // At 300 the tone's 22050 values take 18816 values of output, 384
        // into the tenth block; silence to that block's end, then the tone
        // again from its start.
        EXPECT_NE(h.stream[at + 18815], 0);
        EXPECT_TRUE(silent(h.stream, at + 18816, at + 10 * BLOCK));
        EXPECT_EQ(h.stream[at + 10 * BLOCK], tone_[0]);
        EXPECT_EQ(h.stream[at + 10 * BLOCK + 7], tone_[8]);
        // stop_sound ends the stream at a block's end, silent from there.
        size_t end = h.stream.size();
        while (end > at && h.stream[end - 1] == 0) end--;
        Values rest = expected_stream(tone_, 300, true, 128, end - at + BLOCK);
        EXPECT_TRUE(std::equal(h.stream.begin() + long(at), h.stream.begin() + long(end), rest.begin()));
    }
}

TEST_F(SoundHeard, LoopByteOtherThanOnePlaysOnce) {
    check_once("tone.wav", tone_, 256, 256, 128);
    Heard h = hear(game(load("s", "tone.wav", 2) + play("ch", "s", 256, 256) + wait_idle("ch", "w") + set_r("    PUSH 3\n")));
    EXPECT_EQ(h.run.status, 3);
    size_t at = find_block(h.stream, tone_);
    ASSERT_NE(at, std::string::npos);
    EXPECT_TRUE(silent(h.stream, at + tone_.size(), h.stream.size()));
}

TEST_F(SoundHeard, UnloadingAPlayingSoundFreesItsChannelForTheNext) {
    // The looping tone is unloaded while it plays; the next sound takes
    // the same channel and must play once, at its own speed.
    Heard h = hear(game(load("s", "tone.wav", 1) + load("t", "other.wav", 0) + load("q", "quiet.wav", 0) +
                        play("ch", "s", 256, 256) + play("cq", "q", 0, 256) + wait_idle("cq", "w") +
                        "    PUSHG s\n    CALLB unload_pcm\n    POP\n" + play("cq", "t", 256, 256) +
                        wait_idle("cq", "v") + set_r("    PUSHG ch\n    PUSH 10\n    MUL\n    PUSHG cq\n    ADD\n")));
    EXPECT_EQ(h.run.status, 0) << "both on channel 0";
    size_t at = find_block(h.stream, other_);
    ASSERT_NE(at, std::string::npos);
    EXPECT_TRUE(std::equal(other_.begin(), other_.end(), h.stream.begin() + long(at)));
    EXPECT_TRUE(silent(h.stream, at + other_.size(), h.stream.size()));
}

TEST_F(SoundHeard, WithoutAnAudioDeviceTheGameRunsSilently) {
    Heard h = hear(game(load("s", "tone.wav", 0) + play("ch", "s", 256, 256) +
                        set_r("    PUSHG s\n    PUSH 10\n    MUL\n    PUSHG ch\n    ADD\n    PUSH 100\n    ADD\n")),
                   "no-such-driver");
    EXPECT_EQ(h.run.status, 100 - 11) << h.run.out;
    EXPECT_NE(h.run.err.find("Unable to initialize audio: "), std::string::npos) << h.run.err;
}

class SongHeard : public SoundHeard {
   protected:
    void SetUp() override {
        SoundHeard::SetUp();
        ASSERT_TRUE(sox(dir_, "-n -r 44100 -c 2 -b 16 song.wav synth 0.3 sine 330 sine 550 gain -4"));
        std::string cmd = "cd '" + dir_ + "' && oggenc -Q song.wav -o song.ogg";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::remove((dir_ + "/song.wav").c_str());
    }
    static std::string load_song(int loop) {
        return "    PUSH s\n    PUSH \"song.ogg\"\n    PUSH " + std::to_string(loop) + "\n    CALLB load_song\n    ASSIGNPOP\n" +
               "    PUSHG s\n    CALLB song\n    POP\n";
    }
};

TEST_F(SongHeard, SongPlayedOnceEnds) {
    Heard h = hear(game(load_song(0) + set_r("    CALLB is_playing_song\n") +
                        ".w:\n    FRAME\n    CALLB is_playing_song\n    JF .x\n    JMP .w\n.x:\n"));
    EXPECT_EQ(h.run.status, 1) << h.run.out << h.run.err;
    EXPECT_NE(h.run.out.find("OGG"), std::string::npos);
    size_t sounding = 0;
    for (int16_t v : h.stream) sounding += v != 0;
    // 0.3 s of a tone: about 26000 values that are not 0.
    EXPECT_GT(sounding, 20000u);
    EXPECT_LT(sounding, 27000u);
}

TEST_F(SongHeard, LoopingSongKeepsPlayingUntilStopped) {
    Heard h = hear(game(load_song(1) + load("q", "quiet.wav", 0) + play("cq", "q", 256, 256) + wait_idle("cq", "w") +
                        set_r("    CALLB is_playing_song\n    PUSH 10\n    MUL\n") +
                        "    CALLB stop_song\n    POP\n    PUSH r\n    PUSHG r\n    CALLB is_playing_song\n    ADD\n    ASSIGNPOP\n"));
    EXPECT_EQ(h.run.status, 10) << h.run.out << h.run.err;
    size_t sounding = 0;
    for (int16_t v : h.stream) sounding += v != 0;
    // 1.5 s of quiet sound: five times the 0.3 s song at least.
    EXPECT_GT(sounding, 5 * 25000u);
}

}  // namespace
