// The game's random generator: seeding, steps, rand's ranges and the
// rand / rand_seed built-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ctime>
#include <utility>
#include <vector>

#include "library/builtins.h"
#include "library/maths.h"
#include "runtime/keystream.h"
#include "runtime/opcodes.h"
#include "runtime/test_controls.h"
#include "tests/library/maths_reference.h"
#include "tests/runtime/machine.h"

using namespace qor;
using namespace qortest;

namespace {

// The generator written out from its description, byte by byte.
class RefRng {
   public:
    // Each state byte i takes byte i % 4 of the seed, lowest byte first, so the 128 bytes repeat
    // the seed's four bytes. The last byte holds the position and is cut below 128. Then 2048
    // steps run and their output is discarded. Example: seed 1 gives s_[0] = s_[4] = … = 1, and
    // s_[127] = byte 3 of the seed = 0.
    explicit RefRng(int32_t v) {
        uint32_t u = uint32_t(v);
        for (int i = 0; i < 128; i++) s_[i] = uint8_t((u >> (8 * (i % 4))) & 0xFF);
        s_[127] = uint8_t(s_[127] % 128);
        for (int i = 0; i < 2048; i++) step();
    }
    // The position p is kept in s_[127]. The next position is (p + s_[p]) % 128, with 127 turned
    // into 0 so the position byte is never written over as data. The output p + s_[j] + 1, taken
    // mod 256, is both stored at j and returned. Example: p = 3 and s_[3] = 10 give j = 13; if
    // s_[13] = 250, the output is (3 + 250 + 1) % 256 = 254.
    uint8_t step() {
        int p = s_[127];
        int j = (p + s_[p]) % 128;
        if (j == 127) j = 0;
        s_[127] = uint8_t(j);
        int b = (p + s_[j] + 1) % 256;
        s_[j] = uint8_t(b);
        return uint8_t(b);
    }
    // Four steps build a 31-bit value r, with the first byte's top bit dropped. Example: low 1,
    // high 10 and r = 25 give m = 10 and q = 2, so the result is 1 + 5 = 6.
    int32_t rand(int32_t low, int32_t high) {
        if (high < low) std::swap(low, high);
        int64_t b1 = step(), b2 = step(), b3 = step(), b4 = step();
        int64_t r = (b1 % 128) * (1 << 24) + b2 * (1 << 16) + b3 * (1 << 8) + b4;
        // This is the full-range rule: when both bounds lie within 7 of the int32 limits, r is
        // returned without reduction.
        if (low < -2147483640 && high > 2147483640) return int32_t(r);
        int64_t m = mathref::wrap(int64_t(high) - low + 1);
        int64_t q = r / m;  // truncated toward zero
        return mathref::wrap(low + (r - q * m));
    }
    // Compares all 128 bytes with the keystream's array, so seeding can be checked without drawing
    // any output.
    bool same_state(const Keystream& k) const {
        for (int i = 0; i < 128; i++)
            if (k.s[i] != s_[i]) return false;
        return true;
    }

   private:
    // Bytes 0..126 are the data. Byte 127 is the position, and step never chooses it as j.
    uint8_t s_[128];
};

// The seeds cover zero, both sign extremes, and one seed whose four bytes are equal, so every
// state byte starts the same.
const int32_t kSeeds[] = {0, 1, -1, 42, 12345, 1700000000, INT_MAX, INT_MIN, 0x7F7F7F7F};

// After each seed the whole state must match. Then 5000 outputs must match, so any drift in
// seeding or stepping shows at the first byte that differs.
TEST(Random, StepsFollowTheGeneratorFromEverySeed) {
    for (int32_t s : kSeeds) {
        init_rnd(s);
        RefRng ref(s);
        ASSERT_TRUE(ref.same_state(seed)) << "state after seeding with " << s;
        for (int i = 0; i < 5000; i++) ASSERT_EQ(rnd(), ref.step()) << "seed " << s << ", step " << i;
    }
}

TEST(Random, RandMatchesTheReferenceForManyRanges) {
    const std::pair<int32_t, int32_t> ranges[] = {
        {1, 10},    {10, 1},  {0, 0},   {-5, 5},  {0, 1},   {-1000000, 1000000}, {0, INT_MAX},
        {INT_MIN, INT_MAX}, {-2147483641, 2147483641},  // the full-range rule
        {-2147483640, 2147483641},  // not quite: a span over 2^31, its size wraps negative
        {INT_MIN, 0}, {-2000000000, 2000000000}, {INT_MAX, INT_MIN}, {7, 7}, {-3, -1},
    };
    // Both generators are reseeded for every seed and range pair, so each pair starts from the
    // same state.
    for (int32_t s : kSeeds)
        for (auto [low, high] : ranges) {
            init_rnd(s);
            RefRng ref(s);
            // The bounds are put in order here so the range check holds when the arguments are
            // reversed.
            int32_t lo = std::min(low, high), hi = std::max(low, high);
            for (int i = 0; i < 2000; i++) {
                int32_t got = call(bi_rand, {low, high});
                ASSERT_EQ(got, ref.rand(low, high)) << "seed " << s << ", rand(" << low << ", " << high << ") #" << i;
                ASSERT_TRUE(got >= lo && got <= hi) << got;
            }
        }
}

// 2000 draws over ten values come to about 200 per value, so the threshold of 100 leaves room.
TEST(Random, SmallRangesAreCoveredAndSwappedBoundsBehaveTheSame) {
    init_rnd(99);
    int seen[10] = {};
    for (int i = 0; i < 2000; i++) {
        int32_t v = _random(1, 10);
        ASSERT_TRUE(v >= 1 && v <= 10) << v;
        seen[v - 1]++;
    }
    for (int n : seen) EXPECT_GT(n, 100) << "every value of 1..10 turns up";
    init_rnd(99);
    std::vector<int32_t> a, b;
    for (int i = 0; i < 100; i++) a.push_back(_random(1, 10));
    init_rnd(99);
    for (int i = 0; i < 100; i++) b.push_back(_random(10, 1));
    EXPECT_EQ(a, b);
}

// The full-range rule returns the raw 31-bit value: never negative, and
// drawn from the whole 0 .. 2^31 - 1.
TEST(Random, FullRangeGivesTheRaw31BitValue) {
    init_rnd(2024);
    bool high_half = false, low_half = false;
    for (int i = 0; i < 1000; i++) {
        // The full-range rule returns r, whose top bit is always clear. A value at or above 2^30
        // means bit 30 was set.
        int32_t v = _random(INT_MIN, INT_MAX);
        ASSERT_GE(v, 0);
        (v >= (1 << 30) ? high_half : low_half) = true;
    }
    EXPECT_TRUE(high_half && low_half);
}

// Ten calls use 40 steps, so the next rnd() must equal the 41st reference step. This holds
// whatever the range.
TEST(Random, EveryCallTakesFourSteps) {
    init_rnd(5);
    RefRng ref(5);
    for (int i = 0; i < 10; i++) _random(0, 1);
    for (int i = 0; i < 40; i++) ref.step();
    EXPECT_EQ(rnd(), ref.step());
}

// Deciphering a file uses the keystream's own global state, never the
// game's sequence.
TEST(Random, TheKeystreamDoesNotDisturbTheGameSequence) {
    // Keystream seeding, 50 keystream bytes and a deciphering pass run between two game draws. The
    // second draw must still equal the reference's second rand.
    init_rnd(77);
    RefRng ref(77);
    EXPECT_EQ(_random(0, 1000), ref.rand(0, 1000));
    init_rnd_coder(1234, "key");
    for (int i = 0; i < 50; i++) rndb();
    uint8_t buf[16] = {};
    coder(buf, 16, nullptr);
    EXPECT_EQ(_random(0, 1000), ref.rand(0, 1000));
}

// The program stores rand_seed(31337) at OUT and 20 rand(-50, 50) results after it. It is run
// twice from a fresh load. Both runs must agree and match a reference seeded with 31337.
TEST(Random, SeededRunsRepeatAndRandSeedReturnsItsArgument) {
    // These are the built-in numbers OP_CALLB uses to reach rand and rand_seed.
    constexpr int B_RAND = 21, B_RAND_SEED = 60;
    constexpr int32_t OUT = 1610;
    Code c;
    c.entry("main", 1, 0);
    c.op(OP_PUSH2, {OUT, 31337}).op(OP_CALLB, {B_RAND_SEED}).op(OP_ASSIGNPOP);
    for (int i = 1; i <= 20; i++) c.op(OP_PUSH, {OUT + i}).op(OP_PUSH2, {-50, 50}).op(OP_CALLB, {B_RAND}).op(OP_ASSIGNPOP);
    c.op(OP_RET);
    std::vector<int32_t> runs[2];
    for (auto& run : runs) {
        load_machine(c);
        run_frames(1);
        EXPECT_EQ(mem[OUT], 31337);
        for (int i = 1; i <= 20; i++) run.push_back(mem[OUT + i]);
    }
    EXPECT_EQ(runs[0], runs[1]);
    RefRng ref(31337);
    for (int i = 0; i < 20; i++) EXPECT_EQ(runs[0][i], ref.rand(-50, 50)) << i;
}

// Start-up seeds with QORVANE_SEED when it is given, else with a fixed
// seed under the virtual clock (the machine runs on it), else with the
// calendar time in seconds.
TEST(Random, StartUpSeedComesFromTheSettingTheVirtualClockOrTheCalendar) {
    Code c;
    c.entry("main", 1, 0).op(OP_RET);
    load_machine(c);
    // This relies on the test environment running under the virtual clock with no QORVANE_SEED
    // set.
    EXPECT_TRUE(RefRng(VIRTUAL_CLOCK_SEED).same_state(seed)) << "the virtual clock's fixed seed";

    setenv("QORVANE_SEED", "31337", 1);
    load_machine(c);
    EXPECT_TRUE(RefRng(31337).same_state(seed)) << "QORVANE_SEED";

    struct Case {
        const char* clock;
        const char* seed;
        int32_t want;
    } cases[] = {
        {"virtual", nullptr, VIRTUAL_CLOCK_SEED},
        {nullptr, nullptr, 1234},  // the calendar value start-up passes
        {"real", nullptr, 1234},
        {nullptr, "-7", -7},
        {"virtual", "4294967295", -1},
        {nullptr, "2147483648", INT32_MIN},
        {"virtual", "4294967296", VIRTUAL_CLOCK_SEED},  // not a 32-bit value: ignored
        {nullptr, "12abc", 1234},
        {nullptr, "", 1234},
    };
    // Each case sets or clears both variables and rereads the controls. Stderr is captured and
    // thrown away, which drops any messages about rejected values. start_seed's argument, 1234, is
    // what comes back when neither setting decides the seed. Seed text is taken mod 2^32, so
    // "4294967295" becomes -1. Text that is not a whole 32-bit value is ignored.
    for (const Case& k : cases) {
        if (k.clock) setenv("QORVANE_CLOCK", k.clock, 1); else unsetenv("QORVANE_CLOCK");
        if (k.seed) setenv("QORVANE_SEED", k.seed, 1); else unsetenv("QORVANE_SEED");
        testing::internal::CaptureStderr();
        read_test_controls();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(start_seed(1234), k.want) << (k.clock ? k.clock : "-") << " " << (k.seed ? k.seed : "-");
    }
    // The environment is left with no seed and the virtual clock, so later tests start from the
    // fixed seed.
    unsetenv("QORVANE_SEED");
    setenv("QORVANE_CLOCK", "virtual", 1);
    read_test_controls();
}

}  // namespace
