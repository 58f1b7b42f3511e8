// Sizing rules of the loader and its checks of header values.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/image_layout.h"
#include "runtime/loader.h"
#include "runtime/memory.h"
#include "runtime/program_header.h"

using namespace qor;

namespace {

// The two counts are added and rounded up to an even number: 20 + 4 = 24 stays as it is, while 20
// + 5 = 25 becomes 26.
TEST(Sizing, RecordWordsRoundUpToEven) {
    EXPECT_EQ(record_words(20, 4), 24);
    EXPECT_EQ(record_words(20, 5), 26);
}

// With a positive maximum, the image is the process area plus one record more than the maximum
// plus two words: 1001 + 24 * 4 + 2. The rows with a maximum of 0 reserve 129 records of 40 words.
// Every result is held between 524288 and 2097152 words.
TEST(Sizing, ImageWordsFollowTheHeader) {
    EXPECT_EQ(image_words(1001, 24, 3), 1001 + 24 * 4 + 2);
    EXPECT_EQ(image_words(2001, 40, 0), 524288) << "small programs get at least 512K words";
    EXPECT_EQ(image_words(524287 - 129 * 40 - 2, 40, 0), 524288);
    EXPECT_EQ(image_words(600000, 40, 0), 600000 + 129 * 40 + 2);
    EXPECT_EQ(image_words(2100000, 40, 0), 2097152) << "and at most 2M words";
    EXPECT_EQ(image_words(2001, 40, -5), 524288) << "a negative maximum lets the loader choose";
}

// word indexes the ten-word header; -1 leaves the header as built.
struct HeaderCase {
    const char* name;
    int word;
    int32_t value;
    const char* problem;  // nullptr: accepted
};

const HeaderCase kHeaders[] = {
    {"sound header", -1, 0, nullptr},
    {"negative private count", H_PRIVATE_COUNT, -1, "negative count"},
    {"negative public count", H_PUBLIC_COUNT, -40, "negative count"},
    {"too few public words", H_PUBLIC_COUNT, 20, "fewer public local words"},
    {"absurd local count", H_PRIVATE_COUNT, 0x7FFFFFF0, "absurd number"},
    {"process area inside the global area", H_PROCESS_AREA, 100, "process area"},
    {"process area far beyond", H_PROCESS_AREA, 0x7FFFFFF0, "process area"},
    {"template beyond the process area", H_LOCAL_TEMPLATE, 2990, "local template"},
    {"negative template", H_LOCAL_TEMPLATE, -4, "local template"},
    {"start outside the program", H_START_IP, 5, "start address"},
    {"huge maximum of processes", H_MAX_PROCESSES, 0x7FFFFFFF, "more memory"},
    {"image larger than its room", H_IMAGE_BYTES, int32_t(0xFFFFFFF0u), "larger than the memory"},
};

class HeaderChecks : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderChecks, AcceptOrSayWhatIsWrong) {
    const HeaderCase& c = GetParam();
    // The base header gives start 2000, template 1700, 4 private and 40 public local words, and a
    // process area at 3000. Its records round 4 + 40 to 44 words. It needs 3000 + 129 * 44 + 2 =
    // 8678 words, so the floor of 524288 applies.
    int32_t h[10] = {0, 2000, 1700, 0, 0, 4, 40, 0, 3000, 4000};
    if (c.word >= 0) h[c.word] = c.value;
    int64_t words = 0;
    int32_t rec = 0;
    // Returns nullptr when the header passes and fills in words and rec. Otherwise it returns a
    // message, and the row's problem text must appear within it.
    const char* problem = check_header(h, words, rec);
    if (!c.problem) {
        EXPECT_EQ(problem, nullptr) << problem;
        EXPECT_EQ(words, 524288);
        EXPECT_EQ(rec, 44);
    } else {
        ASSERT_NE(problem, nullptr);
        EXPECT_NE(std::strstr(problem, c.problem), nullptr) << problem;
    }
}

// Applies the same name mapping as the other tables, written inline.
INSTANTIATE_TEST_SUITE_P(Loader, HeaderChecks, ::testing::ValuesIn(kHeaders), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; p++) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// argv[0] is skipped, and only ten of the eleven remaining arguments are kept, so "10" is lost.
// Each string takes (length + 4) / 4 words: "game.qor" takes 3, "a" 1 and "four" 2. That puts the
// fourth argument, the empty one, at first + 6.
TEST(Arguments, TenAtMostEachOnAWordBoundary) {
    ASSERT_TRUE(allocate_memory(524288));
    const char* argv[] = {"qorvane", "game.qor", "a", "four", "", "x", "5", "6", "7", "8", "9", "10"};
    copy_game_arguments(12, const_cast<char**>(argv));
    EXPECT_EQ(mem[G_arg_count], 10);
    int32_t first = imem_max + ARGS_AREA_OFFSET;
    EXPECT_EQ(mem[G_args + 0], first);
    EXPECT_EQ(mem[G_args + 1], first + 3) << "\"game.qor\" is 8 bytes: (8 + 4) / 4 words";
    EXPECT_EQ(mem[G_args + 2], first + 4);
    EXPECT_EQ(mem[G_args + 3], first + 6);
    EXPECT_STREQ(reinterpret_cast<char*>(memb + int64_t(mem[G_args + 2]) * 4), "four");
    EXPECT_STREQ(reinterpret_cast<char*>(memb + int64_t(mem[G_args + 9]) * 4), "9");
}

// A lone argv[0] sets the count to 0 and clears all ten slots, including the 77 written
// beforehand. A 2000-byte argument is cut to fit the area. "after" then finds no room, so its slot
// points at the area's last word, which reads as an empty string.
TEST(Arguments, NoneLeavesAllSlotsZeroAndLongOnesAreCut) {
    ASSERT_TRUE(allocate_memory(524288));
    mem[G_args] = 77;
    const char* none[] = {"runtime"};
    copy_game_arguments(1, const_cast<char**>(none));
    EXPECT_EQ(mem[G_arg_count], 0);
    for (int i = 0; i < 10; i++) EXPECT_EQ(mem[G_args + i], 0);
    std::string big(2000, 'z');
    const char* argv[] = {"runtime", big.c_str(), "after"};
    copy_game_arguments(3, const_cast<char**>(argv));
    size_t len0 = std::strlen(reinterpret_cast<char*>(memb + int64_t(mem[G_args]) * 4));
    EXPECT_EQ(len0, size_t(ARGS_AREA_WORDS * 4 - 5)) << "cut short, keeping the last word for empty strings";
    EXPECT_STREQ(reinterpret_cast<char*>(memb + int64_t(mem[G_args + 1]) * 4), "");
    EXPECT_EQ(mem[G_args + 1], imem_max + ARGS_AREA_OFFSET + ARGS_AREA_WORDS - 1);
}

// Each of the four temporary slots starts one word past the 524288-word image, 258 words after the
// one before. The word ahead of each slot holds a fixed marker, and the word at mem_limit holds
// GUARD_WORD.
TEST(Memory, StringSlotsAndGuardWords) {
    ASSERT_TRUE(allocate_memory(524288));
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(nullstring[k], 524288 + 1 + 258 * k);
        EXPECT_EQ(uint32_t(mem[nullstring[k] - 1]), 0xDAD00402u);
    }
    EXPECT_EQ(uint32_t(mem[mem_limit]), GUARD_WORD);
}

}  // namespace
