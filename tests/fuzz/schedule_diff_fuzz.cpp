// Differential check, fuzzer-driven: the input's bytes choose a random
// valid program (see tests/runtime/random_program.h); the shipped machine
// and the plain reference (the pick by a scan of every record) must leave
// the same memory, pick the same processes in the same order and end with
// the same process table. A difference aborts, which the fuzzer reports.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/runtime/random_program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qortest::Choices choices(data, size);
    qortest::Code code = qortest::random_program(choices);
    qortest::RunOutcome fast = qortest::run_outcome(code, 6, false);
    qortest::RunOutcome plain = qortest::run_outcome(code, 6, true);
    if (!(fast == plain)) {
        std::fprintf(stderr, "The two machines differ: picks %zu / %zu, processes %d / %d, table end %d / %d\n",
                     fast.picks.size(), plain.picks.size(), fast.processes, plain.processes, fast.table_end,
                     plain.table_end);
        std::abort();
    }
    return 0;
}
