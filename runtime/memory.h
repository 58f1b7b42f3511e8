// The program image `mem` and the areas addressed through it.
//
// One mapping holds, in word order: the program image (imem_max words),
// the four temporary string slots and the argument texts (1290 words), the
// directory-listing names (`filenames`, 16400 bytes), then the arena from
// which the `malloc` built-in hands out blocks. Every word index the game
// can reach lies below `mem_limit`, so one unsigned comparison guards every
// access the interpreter makes. A few guard words follow `mem_limit`: they
// decode as a jump to an invalid address, so code that runs off the end
// stops cleanly at the next instruction.
#pragma once

#include <cstdint>

#include "runtime/image_layout.h"

namespace qor {

extern int32_t* mem;
extern uint8_t* memb;
extern uint16_t* memw;
extern int32_t imem_max;   // words of the program image
extern int32_t iloc_len;   // words per process record
extern uint32_t mem_limit; // words addressable by the game (image .. arena end)
extern int32_t nullstring[4];
extern char* filenames;    // 1025 entries of 16 bytes

// Malloc arena (word indexes), inside [0, mem_limit).
extern int32_t arena_first;
extern int32_t arena_words;

constexpr int32_t ARENA_WORDS = 1 << 24;  // 64 MiB reserved, committed on use
constexpr int32_t GUARD_WORDS = 8;
constexpr uint32_t GUARD_WORD = 0xFFFFFF17u;  // JMP -233

// Allocates and lays out `mem` for an image of `image_words` words.
// Returns false when the mapping cannot be made.
bool allocate_memory(int32_t image_words);

// Word index inside the game's reach?
inline bool valid_word(int64_t w) { return w >= 0 && w < int64_t(mem_limit); }
// Range [first, first + count) inside the game's reach?
inline bool valid_words(int64_t first, int64_t count) {
    return count >= 0 && first >= 0 && first + count <= int64_t(mem_limit);
}

// Data-range check of the built-ins: both ends inside the image
// (1..imem_max) or both inside one `malloc` block.
bool data_range_ok(int64_t first, int64_t last);

}  // namespace qor
