// The expression evaluator on a typical expression, and the table sorter
// on 10,000 elements by integer key, by a string stored in the element,
// by a string the key points at, and shuffled.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "library/builtins.h"
#include "library/calculate.h"
#include "library/maths.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"

namespace {

constexpr int32_t IMAGE = 1 << 20;
constexpr int32_t TABLE = 100000;    // the table sorted
constexpr int32_t STRINGS = 400000;  // texts the pointer keys name
constexpr int32_t COUNT = 10000;

void lay_out() {
    // The static initialiser runs allocate_memory only on the first call; later calls only check
    // the stored result.
    static bool done = qor::allocate_memory(IMAGE);
    if (!done) std::abort();
}

// Puts the arguments in pila[1..n] with sp at 1, calls the builtin and reads its result back from
// pila[1]. For example, a sort call places its six values in pila[1] to pila[6].
int32_t call(void (*fn)(), std::initializer_list<int32_t> args) {
    int i = 1;
    for (int32_t a : args) qor::pila[i++] = a;
    qor::sp = 1;
    fn();
    return qor::pila[1];
}

void BM_CalculateTypical(benchmark::State& state) {
    lay_out();
    const char* expr = "(1250 * 3 + 0x40) mod 1000 + sqrt(144) - (7 << 2 | 1)";
    // The text is written at byte TABLE * 4, the byte address of word TABLE, and the builtin is
    // passed the word index.
    std::strcpy(reinterpret_cast<char*>(qor::memb + int64_t(TABLE) * 4), expr);
    // (3750 + 64) mod 1000 = 814, plus 12 is 826, and 7 << 2 | 1 is 29, so the expected value is
    // 797.
    if (call(qor::bi_calculate, {TABLE}) != (3750 + 0x40) % 1000 + 12 - (7 << 2 | 1)) state.SkipWithError("wrong value");
    for (auto _ : state) benchmark::DoNotOptimize(call(qor::bi_calculate, {TABLE}));
}
BENCHMARK(BM_CalculateTypical);

// Fills the table with `words` per element from the generator, restoring
// the same unsorted contents for every iteration.
template <typename Fill>
void sort_bench(benchmark::State& state, int32_t size, int32_t key, int32_t type, int32_t order, Fill fill) {
    lay_out();
    // The fixed seed builds the same unsorted table in every run. Each iteration copies it back
    // and reseeds the runtime with init_rnd(7) with timing paused, so every timed sort starts from
    // the same state.
    std::mt19937 rng(12345);
    std::vector<int32_t> unsorted(size_t(size) * COUNT);
    for (int32_t i = 0; i < COUNT; i++) fill(rng, &unsorted[size_t(i) * size], i);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(qor::mem + TABLE, unsorted.data(), unsorted.size() * 4);
        qor::init_rnd(7);
        state.ResumeTiming();
        call(qor::bi_sort, {TABLE, size, COUNT, key, type, order});
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}

void random_text(std::mt19937& rng, char* out, int n) {
    for (int i = 0; i < n; i++) out[i] = char('a' + rng() % 26);
    // Writes n + 1 bytes, terminator included: 11 bytes for the 10-letter texts.
    out[n] = 0;
}

void BM_SortIntegerKeys(benchmark::State& state) {
    // Two-word elements: a random key in word 0 and the original index in word 1.
    sort_bench(state, 2, 0, 0, 0, [](std::mt19937& rng, int32_t* e, int32_t i) {
        e[0] = int32_t(rng());
        e[1] = i;
    });
}
BENCHMARK(BM_SortIntegerKeys)->Unit(benchmark::kMicrosecond);

void BM_SortStoredStringKeys(benchmark::State& state) {
    // Four-word elements: the 11-byte text sits in words 1..3 (12 bytes) and is sorted as key
    // field 1 with type 1.
    sort_bench(state, 4, 1, 1, 0, [](std::mt19937& rng, int32_t* e, int32_t i) {
        e[0] = i;
        random_text(rng, reinterpret_cast<char*>(e + 1), 10);
    });
}
BENCHMARK(BM_SortStoredStringKeys)->Unit(benchmark::kMicrosecond);

void BM_SortPointedStringKeys(benchmark::State& state) {
    sort_bench(state, 2, 0, 2, 0, [](std::mt19937& rng, int32_t* e, int32_t i) {
        // Each text gets its own 4-word slot from word STRINGS. The table ends at word 100000 + 4
        // * 10000 = 140000 at most, well below 400000, so copying the table back never touches the
        // texts.
        int32_t w = STRINGS + i * 4;
        random_text(rng, reinterpret_cast<char*>(qor::mem + w), 10);
        e[0] = w;
        e[1] = i;
    });
}
BENCHMARK(BM_SortPointedStringKeys)->Unit(benchmark::kMicrosecond);

void BM_Shuffle(benchmark::State& state) {
    // Elements are already in key order; this benchmark times order argument 2.
    sort_bench(state, 2, 0, 0, 2, [](std::mt19937&, int32_t* e, int32_t i) {
        e[0] = i;
        e[1] = i;
    });
}
BENCHMARK(BM_Shuffle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
