// The pitch effect called directly, as SDL_mixer calls it, on a sample of
// known values: every output value is worked out here from the position,
// the frequency and the block's length.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "sound/freq_effect.h"
#include "sound/sound_tables.h"

namespace {

constexpr int CODE = 7, CHANNEL = 3;

// A sound of `count` values, value i = (i * 37) % 30011 + 1 (never 0),
// with `spare` values of 0x7777 after its end that must never be read.
struct FakeSound {
    std::vector<int16_t> values;
    Mix_Chunk chunk{};
    FakeSound(int64_t count, uint8_t loop, int64_t spare = 64) : values(size_t(count + spare), 0x7777) {
        for (int64_t i = 0; i < count; i++) values[size_t(i)] = int16_t((i * 37) % 30011 + 1);
        chunk.abuf = reinterpret_cast<Uint8*>(values.data());
        chunk.alen = Uint32(count * 2);
        chunk.volume = 128;
        qor::sonido[CODE] = qor::SoundSlot{1, &chunk, loop};
        start(256, 0);
    }
    ~FakeSound() { qor::sonido[CODE] = qor::SoundSlot{0, nullptr, 0}; }
    static void start(int32_t freq, int32_t pos) {
        qor::ChannelRecord& r = qor::channels[CHANNEL];
        r.freq = freq;
        r.volume = 256;
        r.channel = CHANNEL;
        r.sound_code = CODE;
        r.pos = pos;
        r.ending = false;
    }
};

std::vector<int16_t> run_block(int values) {
    std::vector<int16_t> out(size_t(values), int16_t(0x5555));
    qor::freqEffect(CHANNEL, out.data(), values * 2, nullptr);
    return out;
}

// What one call must write: the value at pos + floor(i * f / 256) while
// that index is inside the sound, zeros after; and the new position.
struct Expected {
    std::vector<int16_t> out;
    int64_t pos;
};
Expected model(const std::vector<int16_t>& v, int64_t count, int64_t pos, int freq, int n) {
    Expected e{std::vector<int16_t>(size_t(n), 0), pos};
    int i = 0;
    for (; i < n && pos + (int64_t(i) * freq >> 8) < count; i++) e.out[size_t(i)] = v[size_t(pos + (int64_t(i) * freq >> 8))];
    e.pos = pos + (int64_t(i) * freq >> 8);
    return e;
}

TEST(FreqEffect, ResamplesAtTheRecordsFrequency) {
    struct Case {
        int32_t freq;      // as stored in the record
        int used;          // the frequency the effect plays at
        int32_t stored;    // the record's frequency afterwards
    };
    const Case cases[] = {
        {256, 256, 256},   // own speed: the values unchanged
        {512, 512, 512},   // an octave up: every other value
        {1024, 1024, 1024},
        {2000, 1024, 1024},            // above 1024 plays as 1024, and is clamped
        {INT_MAX, 1024, 1024},
        {8, 8, 8},                     // the slowest the built-ins allow
        {300, 300, 300},
        {0, 0, 0},                     // holds the first value
        {-7, 0, 0},                    // below 0 plays as 0, and is clamped
        {INT_MIN, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freq);
        FakeSound s(20000, 0);
        int64_t pos = 0;
        FakeSound::start(c.freq, 0);
        for (int block = 0; block < 3; block++) {
            Expected e = model(s.values, 20000, pos, c.used, 2048);
            EXPECT_EQ(run_block(2048), e.out) << "block " << block;
            EXPECT_EQ(qor::channels[CHANNEL].pos, e.pos);
            pos = e.pos;
        }
        EXPECT_EQ(qor::channels[CHANNEL].freq.load(), c.stored);
        // At 1024 the three blocks run past the sound's 20000 values.
        EXPECT_EQ(qor::channels[CHANNEL].ending, pos >= 20000);
    }
}

TEST(FreqEffect, DropsTheFractionAtTheEndOfEveryBlock) {
    // 100 values at 300: u ends at 117.1875, the position moves by 117;
    // the next block starts again from a whole position.
    FakeSound s(5000, 0);
    FakeSound::start(300, 0);
    run_block(100);
    EXPECT_EQ(qor::channels[CHANNEL].pos, 117);
    std::vector<int16_t> out = run_block(100);
    EXPECT_EQ(out, model(s.values, 5000, 117, 300, 100).out);
    // Carrying the fraction would have read value 123 at i = 5.
    EXPECT_EQ(out[5], s.values[122]);
}

TEST(FreqEffect, LoopingSoundLeavesSilenceToTheBlocksEndThenStartsAgain) {
    FakeSound s(1000, 1);
    FakeSound::start(256, 900);
    std::vector<int16_t> out = run_block(2048);
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 100), std::vector<int16_t>(s.values.begin() + 900, s.values.begin() + 1000));
    EXPECT_EQ(std::vector<int16_t>(out.begin() + 100, out.end()), std::vector<int16_t>(1948, 0));
    EXPECT_EQ(qor::channels[CHANNEL].pos, 0);
    EXPECT_FALSE(qor::channels[CHANNEL].ending);
    out = run_block(8);
    EXPECT_EQ(out, std::vector<int16_t>(s.values.begin(), s.values.begin() + 8));
}

TEST(FreqEffect, SoundThatDoesNotLoopEndsWithSilence) {
    for (uint8_t loop : {0, 2, 255}) {
        SCOPED_TRACE(int(loop));
        FakeSound s(1000, loop);
        FakeSound::start(512, 990);
        std::vector<int16_t> out = run_block(64);
        EXPECT_EQ(out, model(s.values, 1000, 990, 512, 64).out);
        EXPECT_EQ(out[4], s.values[998]);
        EXPECT_EQ(out[5], 0);
        EXPECT_TRUE(qor::channels[CHANNEL].ending);
        EXPECT_EQ(qor::channels[CHANNEL].pos, 1000);
        EXPECT_EQ(run_block(64), std::vector<int16_t>(64, 0));
    }
}

TEST(FreqEffect, NeverReadsPastASampleLongerThanSinglePrecisionCounts) {
    // 2^24 + 3 values: at 2^24 + 1 a float position rounds down, and a
    // float bound test would let the third read fall past the end.
    const int64_t count = (int64_t(1) << 24) + 3;
    FakeSound s(count, 0);
    FakeSound::start(256, int32_t(count - 2));
    std::vector<int16_t> out = run_block(16);
    EXPECT_EQ(out[0], s.values[size_t(count - 2)]);
    EXPECT_EQ(out[1], s.values[size_t(count - 1)]);
    EXPECT_EQ(std::vector<int16_t>(out.begin() + 2, out.end()), std::vector<int16_t>(14, 0));
    EXPECT_EQ(qor::channels[CHANNEL].pos, count);
    // At 1024 from 2^24 + 1 the first step already lands past the end.
    FakeSound::start(1024, int32_t(count - 2));
    out = run_block(16);
    EXPECT_EQ(out[0], s.values[size_t(count - 2)]);
    EXPECT_EQ(std::vector<int16_t>(out.begin() + 1, out.end()), std::vector<int16_t>(15, 0));
}

TEST(FreqEffect, ChannelWhoseSoundIsGoneWritesSilence) {
    {
        FakeSound s(1000, 1);
    }  // the slot is free again
    FakeSound::start(256, 0);
    EXPECT_EQ(run_block(32), std::vector<int16_t>(32, 0));
    EXPECT_TRUE(qor::channels[CHANNEL].ending);
    // A channel number outside the table gets silence and touches nothing.
    std::vector<int16_t> out(16, 9);
    qor::freqEffect(qor::CHANNEL_RECORDS, out.data(), 32, nullptr);
    EXPECT_EQ(out, std::vector<int16_t>(16, 0));
}

}  // namespace
