/*
 * Keeps a fixed table of used blocks and places each new block first-fit in the arena. bi_malloc
 * takes a free table slot, asks place for the lowest odd index with room, zeroes the words and
 * records them. bi_free finds a block by its first index, hands its whole pages back and clears
 * the slot. malloc_block_holds lets range checks accept a span that lies inside one recorded
 * block.
 */
#include "library/memory_builtins.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

#include "library/builtins.h"
#include "runtime/errors.h"
#include "runtime/memory.h"

namespace qor {

namespace {

// One table entry: a block of n words spans first .. first + n, which is n + 1 words in all.
struct Block {
    bool used = false;
    int64_t first = 0;  // word index handed to the game (odd)
    int64_t last = 0;   // first + size: the block keeps that word too
};
Block qormalloc[MALLOC_ENTRIES];

// First-fit placement in the arena. Returns the first index or -1.
int64_t place(int64_t n) {
    int64_t order[MALLOC_ENTRIES];
    int count = 0;
    for (int i = 0; i < MALLOC_ENTRIES; i++)
        if (qormalloc[i].used) order[count++] = i;
    std::sort(order, order + count, [](int64_t a, int64_t b) { return qormalloc[a].first < qormalloc[b].first; });
    int64_t arena_end = int64_t(arena_first) + arena_words;
    int64_t cursor = arena_first;
    // Tries the gap before each block in address order, then the gap after the last one; the
    // strict test leaves at least one word free between blocks. Example: cursor 1000 and n 10 give
    // first 1001 and last 1011, so the next gap starts at 1012 and its first index is 1013.
    for (int k = 0; k <= count; k++) {
        int64_t first = cursor | 1;  // block indexes are odd
        int64_t limit = k < count ? qormalloc[order[k]].first - 1 : arena_end;
        if (first + n < limit) return first;
        if (k < count) cursor = qormalloc[order[k]].last + 1;
    }
    return -1;
}

}  // namespace

void clear_malloc_table() {
    for (auto& b : qormalloc) b = Block{};
}

bool malloc_block_holds(int64_t first, int64_t last) {
    for (const auto& b : qormalloc)
        if (b.used && first >= b.first && first <= b.last && last >= b.first && last <= b.last) return true;
    return false;
}

void bi_malloc() {
    int32_t n = arg(0);
    int slot = -1;
    for (int i = 0; i < MALLOC_ENTRIES && slot < 0; i++)
        if (!qormalloc[i].used) slot = i;
    if (slot < 0) {
        result(0);
        e(179);
        return;
    }
    if (n <= 0) {
        result(0);
        e(181);
        return;
    }
    int64_t first = place(n);
    if (first < 0) {
        result(0);
        e(100);
        return;
    }
    // Zeroes n + 1 words, the block's last word included.
    std::memset(mem + first, 0, size_t(n + 1) * 4);
    qormalloc[slot] = Block{true, first, first + n};
    result(int32_t(first));
}

void bi_free() {
    int32_t w = arg(0);
    for (auto& b : qormalloc) {
        if (b.used && w != 0 && b.first == w) {
            // Give the pages back to the system; they read as zero again.
            uintptr_t start = (reinterpret_cast<uintptr_t>(mem + b.first) + 4095) & ~uintptr_t(4095);
            uintptr_t end = reinterpret_cast<uintptr_t>(mem + b.last + 1) & ~uintptr_t(4095);
            if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
            b = Block{};
            result(1);
            return;
        }
    }
    result(0);
    e(180);
}

}  // namespace qor
