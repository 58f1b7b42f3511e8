// Expression texts come from the game, and through it from players: any
// bytes must give a value or 0, never a read outside the text, a crash or
// a runaway recursion. The same bytes placed at the very end of the
// game's memory (with no terminator when they fill the last word) must
// give the same value through the built-in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "library/builtins.h"
#include "library/calculate.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A heap copy of exactly `size` bytes, so the sanitizer sees any read
    // past the end of the text.
    std::vector<uint8_t> text(data, data + size);
    int32_t direct = qor::calculate_text(text.data(), text.size());

    static bool laid_out = qor::allocate_memory(4096);
    if (!laid_out) std::abort();
    size_t words = (size + 3) / 4;
    if (size == 0 || words > 4096) return 0;
    int32_t first = int32_t(qor::mem_limit - words);
    std::memset(qor::mem + first, 0, words * 4);
    std::memcpy(qor::mem + first, data, size);
    qor::pila[1] = first;
    qor::sp = 1;
    qor::bi_calculate();
    // The built-in reads up to the first zero byte, as the direct call does.
    if (qor::pila[1] != direct) std::abort();
    return 0;
}
