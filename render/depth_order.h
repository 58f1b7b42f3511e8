// Drawing order of processes: greatest depth first, and on equal depth the
// earlier record first. The order is taken once per pass with one sort
// instead of one scan of every record per drawn process; nothing drawn
// during a pass changes a process's status, coordinate space, depth or
// mask, so the order stays the one repeated scans would find.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "runtime/scheduler.h"

namespace qor {

// Sort key: depth descending, then record ascending. A depth of INT32_MIN
// is never drawn, so it never gets a key.
inline uint64_t depth_key(int32_t p, int32_t depth) {
    return (uint64_t(int64_t(INT32_MAX) - depth) << 32) | uint32_t(p);
}
inline int32_t key_process(uint64_t key) { return int32_t(uint32_t(key)); }

inline bool is_shown(int32_t p) {
    int32_t s = mem[p + L_status];
    return s == ST_ALIVE || s == ST_FROZEN;
}

void sort_keys(std::vector<uint64_t>& keys);

// Fills `out` with the keys of the processes `wanted` accepts (and whose
// depth is above INT32_MIN), in drawing order.
template <typename Wanted>
void depth_order(std::vector<uint64_t>& out, Wanted wanted) {
    out.clear();
    for (int32_t p = id_start; p <= id_end; p += iloc_len) {
        int32_t depth = mem[p + L_depth];
        if (depth != INT32_MIN && wanted(p)) out.push_back(depth_key(p, depth));
    }
    sort_keys(out);
}

}  // namespace qor
