// The sort built-in: integer and string keys in both orders, the shuffle,
// and tables that lie outside the program's data.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "library/builtins.h"
#include "library/maths.h"
#include "library/memory_builtins.h"
#include "tests/library/direct_call.h"

using namespace qor;
using namespace qortest;

namespace {

// Orders 0 and 1 sort. The shuffle tests below use order 2, and also -1, 7 and INT32_MIN.
constexpr int32_t BASE = 20000;
constexpr int32_t ASC = 0, DESC = 1;

class Sort : public ::testing::Test {
   protected:
    // Each test starts from freshly reset memory.
    void SetUp() override { fresh_memory(); }
};

using Element = std::vector<int32_t>;

// Elements are written one after another with no gaps. Their size comes from the vectors.
void put_table(int32_t base, const std::vector<Element>& t) {
    int32_t w = base;
    for (const Element& e : t)
        for (int32_t v : e) mem[w++] = v;
}

// Reads count elements of size words each, so tests compare whole elements.
std::vector<Element> get_table(int32_t base, size_t count, size_t size) {
    std::vector<Element> t(count);
    for (size_t i = 0; i < count; i++) t[i].assign(mem + base + i * size, mem + base + (i + 1) * size);
    return t;
}

// The arguments follow the built-in's order. key is a word offset inside the element. type 0 is an
// integer key, 1 is text stored in the element, and 2 is a key that points at a string.
int32_t sort(int32_t base, int32_t size, int32_t count, int32_t key, int32_t type, int32_t order) {
    return call_builtin(bi_sort, {base, size, count, key, type, order});
}

// Elements of three words, the key in the middle; the outer words say
// which element it was, so a test sees whole elements move.
std::vector<Element> integer_table() {
    // Pairs such as INT32_MIN and INT32_MAX differ by more than 2^31, and the test still expects
    // them in order.
    const int32_t keys[] = {5, -3, INT32_MAX, 0, INT32_MIN, 42, -2000000000, 2000000000, 17, 1};
    std::vector<Element> t;
    for (int32_t i = 0; i < int32_t(std::size(keys)); i++) t.push_back({100 + i, keys[i], 200 + i});
    return t;
}

TEST_F(Sort, IntegerKeysSortWholeElementsBothWays) {
    std::vector<Element> t = integer_table();
    std::vector<Element> asc = t;
    std::sort(asc.begin(), asc.end(), [](const Element& a, const Element& b) { return a[1] < b[1]; });
    // The keys are distinct, so descending is exactly ascending reversed.
    std::vector<Element> desc(asc.rbegin(), asc.rend());

    put_table(BASE, t);
    // The word after the 30-word table shows whether the sort wrote past count * size.
    mem[BASE + 30] = 777;  // the word after the table
    EXPECT_EQ(sort(BASE, 3, 10, 1, 0, ASC), BASE);
    EXPECT_EQ(get_table(BASE, 10, 3), asc) << "keys far apart (beyond 2^31) still in order";
    EXPECT_EQ(mem[BASE + 30], 777);

    put_table(BASE, t);
    EXPECT_EQ(sort(BASE, 3, 10, 1, 0, DESC), BASE);
    EXPECT_EQ(get_table(BASE, 10, 3), desc);
}

std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// Comparing explicit unsigned bytes puts 0xE9 after 'z' and "Apple" before "ab".
bool text_less(const std::string& a, const std::string& b) {
    std::vector<uint8_t> x = bytes_of(a), y = bytes_of(b);
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

// The words include an empty string, a prefix pair, a case pair and a high byte. None is longer
// than 11 bytes.
const std::vector<std::string> kWords = {"pear", "apple", "ab", "abc", "\xe9" "clair", "zebra", "", "Apple", "abd"};

TEST_F(Sort, StringsStoredInTheElementSortByUnsignedBytes) {
    // Elements of four words: an index, then up to 11 characters and a zero.
    std::vector<Element> t;
    for (size_t i = 0; i < kWords.size(); i++) {
        Element e(4, 0);
        e[0] = int32_t(i);
        // The terminator is copied too. The element starts zeroed, so every byte after the text is
        // zero.
        std::memcpy(&e[1], kWords[i].c_str(), kWords[i].size() + 1);
        t.push_back(e);
    }
    std::vector<std::string> expected = kWords;
    std::sort(expected.begin(), expected.end(), text_less);

    for (int32_t order : {ASC, DESC}) {
        put_table(BASE, t);
        // Key offset 1 with type 1 means the key is the text stored inside the element.
        EXPECT_EQ(sort(BASE, 4, int32_t(t.size()), 1, 1, order), BASE);
        std::vector<std::string> got;
        for (const Element& e : get_table(BASE, t.size(), 4)) {
            // The index word must still name the same word, which shows the element moved whole.
            got.push_back(reinterpret_cast<const char*>(&e[1]));
            EXPECT_EQ(kWords[size_t(e[0])], got.back()) << "the element moved whole";
        }
        if (order == DESC) std::reverse(got.begin(), got.end());
        EXPECT_EQ(got, expected) << "order " << order;
    }
}

TEST_F(Sort, KeysThatPointAtStringsSortByThoseStrings) {
    // Elements of two words: the key (a string's word index, or a
    // character standing for a one-character string), then a payload.
    std::vector<std::string> words = kWords;
    std::vector<Element> t;
    for (size_t i = 0; i < words.size(); i++) {
        int32_t w = 30000 + int32_t(i) * 10;
        put_text(w, words[i]);
        t.push_back({w, int32_t(i)});
    }
    // The key is the character 'm' itself, and the expectation treats it as the one-character
    // string "m".
    t.push_back({'m', int32_t(words.size())});
    words.push_back("m");
    std::vector<std::string> expected = words;
    std::sort(expected.begin(), expected.end(), text_less);

    for (int32_t order : {ASC, DESC}) {
        put_table(BASE, t);
        // Type 2 with the key at offset 0. The return value is not checked here.
        sort(BASE, 2, int32_t(t.size()), 0, 2, order);
        std::vector<std::string> got;
        for (const Element& e : get_table(BASE, t.size(), 2)) got.push_back(words[size_t(e[1])]);
        if (order == DESC) std::reverse(got.begin(), got.end());
        EXPECT_EQ(got, expected) << "order " << order;
    }
}

TEST_F(Sort, UnknownKeyTypesLeaveTheTableAlone) {
    std::vector<Element> t = integer_table();
    // With orders 0 and 1, key types 3, -1 and 1000 return base and leave every word as written.
    for (int32_t type : {3, -1, 1000}) {
        for (int32_t order : {ASC, DESC}) {
            put_table(BASE, t);
            EXPECT_EQ(sort(BASE, 3, 10, 1, type, order), BASE);
            EXPECT_EQ(get_table(BASE, 10, 3), t) << "type " << type;
        }
    }
}

// ---------------------------------------------------------------------
// Shuffle

constexpr int32_t SEED = 1234;
constexpr int32_t N = 100;

std::vector<Element> numbered(int32_t n) {
    std::vector<Element> t;
    for (int32_t i = 0; i < n; i++) t.push_back({i * 0x01030507});  // all four bytes vary
    return t;
}

// The shuffle table a fresh generator gives, and the generator's output
// just after it.
struct Draw {
    // x holds the first 256 outputs after seeding, and next holds the 257th.
    std::array<uint8_t, 256> x;
    uint8_t next;
};

// Reseeds the game generator, so callers reseed again before calling the built-in.
Draw draw(int32_t seed) {
    init_rnd(seed);
    Draw d{};
    for (uint8_t& b : d.x) b = rnd();
    d.next = rnd();
    return d;
}

// XORs four table lookups, one per byte of the key, with bytes 1, 2 and 3 shifted right by 1, 2
// and 3 bits. The result fits in 0..255, so ties are possible, and order is only checked as
// non-decreasing.
int hash(const Draw& d, int32_t key) {
    uint32_t k = uint32_t(key);
    return (d.x[(k >> 8) & 255] >> 1) ^ (d.x[(k >> 16) & 255] >> 2) ^ d.x[k & 255] ^ (d.x[k >> 24] >> 3);
}

TEST_F(Sort, ShuffleOrdersByTheHashOfFreshRandomBytes) {
    Draw d = draw(SEED);
    std::vector<Element> t = numbered(N);
    put_table(BASE, t);
    init_rnd(SEED);
    EXPECT_EQ(sort(BASE, 1, N, 0, 0, 2), BASE);
    EXPECT_EQ(rnd(), d.next) << "the shuffle takes exactly 256 steps";
    std::vector<Element> got = get_table(BASE, N, 1);
    // Guards against a shuffle that leaves the table as it was.
    EXPECT_NE(got, t);
    std::vector<Element> sorted_back = got;
    std::sort(sorted_back.begin(), sorted_back.end());
    EXPECT_EQ(sorted_back, t) << "a permutation of the table";
    for (int32_t i = 1; i < N; i++)
        EXPECT_LE(hash(d, got[size_t(i - 1)][0]), hash(d, got[size_t(i)][0])) << "at " << i;
}

TEST_F(Sort, ShuffleRepeatsAfterTheSameSeedWhateverTheOrderValueOrKeyType) {
    std::vector<Element> t = numbered(N);
    put_table(BASE, t);
    init_rnd(SEED);
    sort(BASE, 1, N, 0, 0, 2);
    std::vector<Element> first = get_table(BASE, N, 1);
    // The order values -1, 7 and INT32_MIN, paired with key types 0, 3 and 1, give the same
    // permutation as order 2.
    for (auto [type, order] : {std::pair{0, -1}, std::pair{3, 7}, std::pair{1, INT32_MIN}}) {
        put_table(BASE, t);
        init_rnd(SEED);
        sort(BASE, 1, N, 0, type, order);
        EXPECT_EQ(get_table(BASE, N, 1), first) << "type " << type << " order " << order;
    }
    // A different seed gives another permutation.
    put_table(BASE, t);
    init_rnd(SEED + 1);
    sort(BASE, 1, N, 0, 0, 2);
    EXPECT_NE(get_table(BASE, N, 1), first);
}

// ---------------------------------------------------------------------
// Tables outside the program's data

TEST_F(Sort, TablesOutsideTheDataOrWithBadShapesAreLeftAlone) {
    struct Row {
        const char* name;
        int32_t base, size, count, key;
    } rows[] = {
        {"base 0", 0, 1, 10, 0},
        {"negative base", -20, 1, 10, 0},
        {"running past the image", IMAGE_WORDS - 5, 3, 3, 0},
        {"wholly past the image", IMAGE_WORDS + 10, 1, 10, 0},
        {"size times count beyond 32 bits", BASE, 0x40000000, 4, 0},
        {"negative count", BASE, 1, -1, 0},
        {"size 0", BASE, 0, 10, 0},
        {"negative size", BASE, -3, 10, 0},
        {"key beyond the element", BASE, 3, 3, 3},
        {"negative key", BASE, 3, 3, -1},
    };
    // A reseeded generator gives this byte first only if the refused call took no steps.
    const uint8_t first_step = draw(SEED).x[0];
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        fresh_memory();
        // Descending words around every base a row names, so any sort
        // would change them.
        int32_t lo = std::max<int32_t>(0, std::min(r.base, BASE) - 16);
        int32_t hi = std::max(r.base, BASE) + 64;
        for (int32_t w = lo; w < hi; w++) mem[w] = hi - w;
        std::vector<int32_t> before(mem + lo, mem + hi);
        // Both ascending order and the shuffle must return base and change nothing.
        for (int32_t order : {ASC, 2}) {
            init_rnd(SEED);
            EXPECT_EQ(sort(r.base, r.size, r.count, r.key, 0, order), r.base);
            EXPECT_EQ(std::vector<int32_t>(mem + lo, mem + hi), before);
            EXPECT_EQ(rnd(), first_step) << "a refused shuffle takes no random steps";
        }
    }
}

// A range past IMAGE_WORDS is sorted when it lies inside an allocated block. A similar range with
// no block is refused in the test above.
TEST_F(Sort, ATableInsideAMemoryBlockIsSorted) {
    clear_malloc_table();
    // 30 words hold exactly 10 elements of 3 words.
    int32_t block = call_builtin(bi_malloc, {30});
    ASSERT_GT(block, IMAGE_WORDS);
    std::vector<Element> t = integer_table();
    put_table(block, t);
    sort(block, 3, 10, 1, 0, ASC);
    std::vector<Element> got = get_table(block, 10, 3);
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), [](const Element& a, const Element& b) { return a[1] < b[1]; }));
}

}  // namespace
