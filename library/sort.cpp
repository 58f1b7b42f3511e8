// sort(base, size, count, key, type, order): sorts a table of `count`
// elements of `size` words in place by the key word at offset `key`, as
// an integer (type 0), a string stored in the element (type 1) or a
// string the key word points to (type 2); order 0 ascending, 1
// descending, anything else shuffles.
#include "library/sort.h"

#include <cstdlib>
#include <cstring>

#include "library/builtins.h"
#include "library/maths.h"
#include "library/string_builtins.h"
#include "runtime/memory.h"
#include "runtime/strings.h"

namespace qor {

int32_t offset_clave = 0;
uint8_t xlat_rnd[256];

namespace {

int32_t key_word(const void* element) { return static_cast<const int32_t*>(element)[offset_clave]; }

// The text stored from the key word on, never read past the end of memory.
StringRef stored_text(const void* element) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(static_cast<const int32_t*>(element) + offset_clave);
    size_t room = size_t(memb + int64_t(mem_limit) * 4 - p);
    StringRef r{};
    r.bytes = p;
    r.length = strnlen(reinterpret_cast<const char*>(p), room);
    return r;
}

int compare_text(const StringRef& a, const StringRef& b) {
    size_t n = a.length < b.length ? a.length : b.length;
    int c = std::memcmp(a.bytes, b.bytes, n);
    if (c != 0) return c;
    return (a.length > b.length) - (a.length < b.length);
}

// A plain three-way comparison rather than the difference of the keys:
// the 32-bit difference wraps for keys more than 2^31 apart and would
// put them in the wrong order (and give the sort routine an inconsistent
// ordering).
int compare_keys(const void* a, const void* b) {
    int32_t x = key_word(a), y = key_word(b);
    return (x > y) - (x < y);
}

int sort0(const void* a, const void* b) { return compare_keys(a, b); }
int sort1(const void* a, const void* b) { return compare_keys(b, a); }
int sort2(const void* a, const void* b) { return compare_text(stored_text(a), stored_text(b)); }
int sort3(const void* a, const void* b) { return compare_text(stored_text(b), stored_text(a)); }
int sort4(const void* a, const void* b) { return compare_values(key_word(a), key_word(b), builtin_at()); }
int sort5(const void* a, const void* b) { return compare_values(key_word(b), key_word(a), builtin_at()); }

int shuffle_hash(const void* element) {
    uint32_t k = uint32_t(key_word(element));
    const uint8_t* x = xlat_rnd;
    return (x[(k >> 8) & 255] >> 1) ^ (x[(k >> 16) & 255] >> 2) ^ x[k & 255] ^ (x[k >> 24] >> 3);
}

int unsort0(const void* a, const void* b) { return shuffle_hash(a) - shuffle_hash(b); }

}  // namespace

void bi_sort() {
    int32_t base = arg(0), size = arg(1), count = arg(2), key = arg(3), type = arg(4);
    uint32_t order = uint32_t(arg(5));
    // The whole table must lie in the program's data (the image or one
    // memory block) and the key inside an element; otherwise nothing is
    // touched; the result is the base either way.
    if (size < 1 || count < 0 || key < 0 || key >= size) return;
    if (count > 0 && !data_range_ok(base, int64_t(base) + int64_t(size) * count - 1)) return;

    int (*compare)(const void*, const void*) = nullptr;
    if (order > 1) {
        for (uint8_t& b : xlat_rnd) b = rnd();
        compare = unsort0;
    } else if (type >= 0 && type <= 2) {
        static int (*const by_type[3][2])(const void*, const void*) = {
            {sort0, sort1}, {sort2, sort3}, {sort4, sort5}};
        compare = by_type[type][order];
    } else {
        return;  // unknown key type: nothing is sorted
    }
    offset_clave = key;
    if (count > 1) std::qsort(mem + base, size_t(count), size_t(size) * 4, compare);
}

}  // namespace qor
