// The fixed-point sine and cosine tables of the mode-7 renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "library/maths.h"
#include "runtime/opcodes.h"
#include "tests/library/maths_reference.h"
#include "tests/runtime/machine.h"

using namespace qor;
using namespace qortest;

namespace {

constexpr int32_t ONE = 16777216;

// Quarter-turn value v_k: the single-precision angle k * 1131 / 737280,
// its sine times 2^24 in double, truncated.
int32_t quarter(int k) {
    float x = mathref::single(mathref::single(double(k) * 1131.0) / 737280.0);
    return mathref::trunc32(mathref::sin_d(double(x)) * 16777216.0);
}

// Entry i of each table from its quadrant, the axes set exactly.
int32_t sine_entry(int i) {
    switch (i) {
        case 0: case 2048: case 4096: return 0;
        case 1024: return ONE;
        case 3072: return -ONE;
    }
    if (i < 1024) return quarter(i);
    if (i < 2048) return quarter(2048 - i);
    if (i < 3072) return -quarter(i - 2048);
    return -quarter(4096 - i);
}

int32_t cosine_entry(int i) {
    switch (i) {
        case 1024: case 3072: return 0;
        case 0: case 4096: return ONE;
        case 2048: return -ONE;
    }
    if (i < 1024) return quarter(1024 - i);
    if (i < 2048) return -quarter(i - 1024);
    if (i < 3072) return -quarter(3072 - i);
    return quarter(i - 3072);
}

void expect_tables() {
    int bad = 0;
    for (int i = 0; i <= 4096; i++) {
        if (seno[i] != sine_entry(i) && ++bad <= 8) ADD_FAILURE() << "seno[" << i << "] = " << seno[i] << ", expected " << sine_entry(i);
        if (coseno[i] != cosine_entry(i) && ++bad <= 8)
            ADD_FAILURE() << "coseno[" << i << "] = " << coseno[i] << ", expected " << cosine_entry(i);
    }
    EXPECT_EQ(bad, 0);
}

TEST(SinCosTables, EveryEntryFollowsItsQuadrant) {
    for (int i = 0; i <= 4096; i++) seno[i] = coseno[i] = 12345;
    init_sin_cos();
    expect_tables();
}

// The step 1131 / 737280 is a stand-in for 2 pi / 4096: the tables stay
// within a few hundred units (of 2^24) of the true values and agree with
// each other a quarter turn apart.
TEST(SinCosTables, CloseToTheTrueFunctionsAndAQuarterTurnApart) {
    init_sin_cos();
    for (int i = 0; i <= 4096; i++) {
        double angle = 2 * M_PI * i / 4096;
        EXPECT_LT(std::fabs(seno[i] - ONE * std::sin(angle)), 300) << i;
        EXPECT_LT(std::fabs(coseno[i] - ONE * std::cos(angle)), 300) << i;
        if (i <= 3072) {
            EXPECT_EQ(coseno[i], seno[i + 1024]) << i;
        }
    }
    EXPECT_EQ(seno[4096], seno[0]);
    EXPECT_EQ(coseno[4096], coseno[0]);
    EXPECT_EQ(seno[1], 25736) << "sin(1131 / 737280 rad) * 2^24, truncated";
}

TEST(SinCosTables, BuiltAtStartUp) {
    for (int i = 0; i <= 4096; i++) seno[i] = coseno[i] = 0;
    Code c;
    c.entry("main", 1, 0).op(OP_RET);
    load_machine(c);
    expect_tables();
}

}  // namespace
