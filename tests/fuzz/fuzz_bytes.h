// The harnesses' way of reading their input: big-endian unsigned fields of
// 1 to 4 bytes, zeros once the input is spent, and values that are mostly
// small (so they land on the interesting range) and sometimes any word.
#pragma once

#include <cstddef>
#include <cstdint>

struct FuzzBytes {
    const uint8_t* p;
    size_t n;
    uint32_t u(int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; i++) v = v << 8 | (n ? (n--, *p++) : 0);
        return v;
    }
    // With a first byte below `odds` (of 256): a signed 16-bit value
    // reduced modulo `small`; otherwise any 32-bit word.
    int32_t mostly_small(uint32_t odds, int32_t small) {
        uint32_t kind = u(1);
        return kind < odds ? int32_t(int16_t(u(2))) % small : int32_t(u(4));
    }
};
