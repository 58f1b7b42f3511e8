/*
 * Maps the one word array that holds the image, the fixed tail, the filename area and the malloc
 * arena. It sets the byte, halfword and word views of that array and the limit the interpreter
 * checks against. data_range_ok then accepts a built-in's range when both ends lie in the image or
 * in one malloc block.
 */
#include "runtime/memory.h"

#include <sys/mman.h>

#include <cstring>

#include "library/memory_builtins.h"
#include "runtime/ready_queue.h"

namespace qor {

int32_t* mem = nullptr;
uint8_t* memb = nullptr;
uint16_t* memw = nullptr;
int32_t imem_max = 0;
int32_t iloc_len = 0;
uint32_t mem_limit = 0;
int32_t nullstring[4] = {0, 0, 0, 0};
char* filenames = nullptr;
int32_t arena_first = 0;
int32_t arena_words = 0;

bool allocate_memory(int32_t image_words) {
    constexpr int32_t filename_words = FILENAMES_BYTES / 4;
    int64_t total = int64_t(image_words) + FIXED_TAIL_WORDS + filename_words + ARENA_WORDS + GUARD_WORDS;
    // Word indexes and mem_limit are 32-bit, so a layout whose end passes INT32_MAX is refused
    // before mapping.
    if (image_words <= 0 || total > INT32_MAX) return false;
    static size_t mapped_bytes = 0;
    // A second layout releases the earlier mapping, so any pointer into the old mem is no longer
    // usable.
    if (mem) munmap(mem, mapped_bytes);  // only tests lay out memory twice
    mem = nullptr;
    // Anonymous pages arrive zeroed and are only committed when touched,
    // so the large arena costs nothing until the game uses it.
    void* p = mmap(nullptr, size_t(total) * 4, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    mapped_bytes = size_t(total) * 4;
    mem = static_cast<int32_t*>(p);
    memb = reinterpret_cast<uint8_t*>(mem);
    memw = reinterpret_cast<uint16_t*>(mem);
    imem_max = image_words;
    filenames = reinterpret_cast<char*>(mem + image_words + FIXED_TAIL_WORDS);
    arena_first = image_words + FIXED_TAIL_WORDS + filename_words;
    arena_words = ARENA_WORDS;
    // The guard words lie past this limit: they are part of the mapping but outside the game's
    // reach.
    mem_limit = uint32_t(arena_first + arena_words);
    if (!ready_reset_watch(mem_limit)) return false;
    // Total includes GUARD_WORDS, so these writes stay inside the mapping.
    for (int32_t i = 0; i < GUARD_WORDS; i++) mem[mem_limit + i] = int32_t(GUARD_WORD);
    for (int k = 0; k < 4; k++) {
        // The slots start one word after the image, each STRING_SLOT_WORDS apart, and each is
        // preceded by a marker word. For image_words 1000, slot 0 starts at word 1001 and its
        // marker is at word 1000.
        nullstring[k] = image_words + 1 + STRING_SLOT_WORDS * k;
        mem[nullstring[k] - 1] = int32_t(0xDAD00402u);
    }
    return true;
}

bool data_range_ok(int64_t first, int64_t last) {
    // Word 0 is excluded: both ends must lie in 1..imem_max, else the range must fit inside a
    // single malloc block.
    if (first >= 1 && first <= imem_max && last >= 1 && last <= imem_max) return true;
    return malloc_block_holds(first, last);
}

}  // namespace qor
