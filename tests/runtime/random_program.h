// Random valid programs for the differential check of the interpreter and
// the frame cycle: processes and functions that do arithmetic on globals
// and locals, use the byte and 16-bit views, copy texts, call functions
// (that may yield), create and clone processes, signal, kill, put to sleep
// and wake each other, and write each other's priorities, statuses and
// done flags as plain words while the frame runs. Every program ends each
// frame (no process can rerun itself for ever) and never faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/runtime/machine.h"

namespace qortest {

// The source of choices: a seeded generator, or bytes (a fuzzer's input,
// zeros once spent).
class Choices {
   public:
    explicit Choices(uint64_t seed) : state_(seed * 2 + 1) {}
    Choices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint32_t below(uint32_t n);  // 0 .. n-1
    bool one_in(uint32_t n) { return below(n) == 0; }

   private:
    uint64_t state_ = 0;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0, used_ = 0;
};

Code random_program(Choices& choices);

// What a run leaves behind: the memory below the malloc arena, the
// processes picked in order, and the process count and table end.
struct RunOutcome {
    std::vector<int32_t> image;
    std::vector<int32_t> picks;
    int32_t processes = 0, table_end = 0;
    int frames = 0;
    bool operator==(const RunOutcome&) const = default;
};

// Loads `code` and runs up to `frames` frames; `reference` selects the
// plain reference machine (the pick by a scan of every record, the
// interpreter without fused sequences). `loop`, when given, is the fetch
// loop the shipped machine runs instead of its own.
RunOutcome run_outcome(const Code& code, int frames, bool reference, void (*loop)() = nullptr);

}  // namespace qortest
