// Maths built-ins: random numbers (one generator step, one rand call) and
// the trigonometric and distance built-ins called the way the dispatcher
// calls them, with their arguments in the value stack.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "library/builtins.h"
#include "library/maths.h"

namespace {

using namespace qor;

// Calls a built-in the way the dispatcher does: arguments in pila from index 1, sp at 1, and the
// result read back from pila[1]; call2 and call4 differ only in their count of arguments.
int32_t call1(void (*fn)(), int32_t a) {
    pila[1] = a;
    sp = 1;
    fn();
    return pila[1];
}

int32_t call2(void (*fn)(), int32_t a, int32_t b) {
    pila[1] = a;
    pila[2] = b;
    sp = 1;
    fn();
    return pila[1];
}

int32_t call4(void (*fn)(), int32_t a, int32_t b, int32_t c, int32_t d) {
    pila[1] = a;
    pila[2] = b;
    pila[3] = c;
    pila[4] = d;
    sp = 1;
    fn();
    return pila[1];
}

void BM_RndStep(benchmark::State& state) {
    // A fixed seed makes every run draw the same sequence.
    init_rnd(1);
    uint32_t acc = 0;
    for (auto _ : state) acc += rnd();
    benchmark::DoNotOptimize(acc);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RndStep);

void BM_Rand(benchmark::State& state) {
    init_rnd(1);
    int32_t acc = 0;
    for (auto _ : state) acc += call2(bi_rand, 1, 100);
    benchmark::DoNotOptimize(acc);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Rand);

void BM_RandFullRange(benchmark::State& state) {
    init_rnd(1);
    int32_t acc = 0;
    // The widest range; its width, 2^32 - 1, does not fit in int32.
    for (auto _ : state) acc += call2(bi_rand, INT32_MIN, INT32_MAX);
    benchmark::DoNotOptimize(acc);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandFullRange);

void BM_InitRnd(benchmark::State& state) {
    int32_t s = 0;
    // A different seed on each pass.
    for (auto _ : state) init_rnd(s++);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InitRnd);

// One argument (angle or ratio), swept over a turn so the libm paths vary.
template <void (*Fn)()>
void BM_Trig1(benchmark::State& state) {
    int32_t a = 0, acc = 0;
    for (auto _ : state) {
        acc += call1(Fn, a);
        // Steps by 997 and wraps from 359000 or more to -359000, so the argument runs over
        // -359000..359996 with both signs.
        a = a >= 359000 ? -359000 : a + 997;
    }
    benchmark::DoNotOptimize(acc);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Trig1<bi_sin>)->Name("BM_Sin");
BENCHMARK(BM_Trig1<bi_cos>)->Name("BM_Cos");
BENCHMARK(BM_Trig1<bi_tan>)->Name("BM_Tan");
BENCHMARK(BM_Trig1<bi_atan>)->Name("BM_Atan");

void BM_Asin(benchmark::State& state) {
    int32_t v = -1000, acc = 0;
    for (auto _ : state) {
        acc += call1(bi_asin, v);
        v = v > 993 ? -1000 : v + 7;  // stays inside -1000..1000
    }
    benchmark::DoNotOptimize(acc);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Asin);

void BM_Atan2(benchmark::State& state) {
    int32_t y = -500, acc = 0;
    for (auto _ : state) {
        // y runs from -500 to 502 in steps of 3 against x = 300, so the angle takes both signs.
        acc += call2(bi_atan2, y, 300);
        y = y >= 500 ? -500 : y + 3;
    }
    benchmark::DoNotOptimize(acc);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Atan2);

void BM_GetDistX(benchmark::State& state) {
    int32_t a = 0, acc = 0;
    for (auto _ : state) {
        acc += call2(bi_get_distx, a, 1000);
        // Covers 0..359996 with a fixed length of 1000.
        a = a >= 359000 ? 0 : a + 997;
    }
    benchmark::DoNotOptimize(acc);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetDistX);

// Short vectors take the distance at once; long ones halve first.
void BM_FgetDist(benchmark::State& state) {
    // With 300 the end point is (300 + x, 300 - x), which crosses zero; with 100000000 the squares
    // of the coordinates overflow 32 bits.
    const int32_t far = int32_t(state.range(0));
    int32_t x = 0, acc = 0;
    for (auto _ : state) {
        acc += call4(bi_fget_dist, 0, 0, far + x, far - x);
        // The mask keeps x in 0..1023.
        x = (x + 13) & 1023;
    }
    benchmark::DoNotOptimize(acc);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FgetDist)->Arg(300)->Arg(100000000);

void BM_FgetAngle(benchmark::State& state) {
    int32_t x = 0, acc = 0;
    for (auto _ : state) {
        // x - 512 runs over -512..511 with y fixed at 300.
        acc += call4(bi_fget_angle, 0, 0, x - 512, 300);
        x = (x + 13) & 1023;
    }
    benchmark::DoNotOptimize(acc);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FgetAngle);

void BM_InitSinCos(benchmark::State& state) {
    for (auto _ : state) {
        init_sin_cos();
        // Reading seno[1] keeps the rebuilt table observable to the optimiser.
        benchmark::DoNotOptimize(seno[1]);
    }
}
BENCHMARK(BM_InitSinCos);

}  // namespace

BENCHMARK_MAIN();
