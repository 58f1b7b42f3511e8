// The template copy every process call makes: exactly n words, whatever
// n is, and nothing on either side of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/process_ops.h"

TEST(CopyTemplateWords, CopiesExactlyTheWordsAskedForAtEverySize) {
    // Sizes around every chunk boundary, the unrolled limit (64) and past it.
    for (int32_t n = 0; n <= 72; n++) {
        std::vector<int32_t> from(80), to(80, -7);
        for (size_t i = 0; i < from.size(); i++) from[i] = int32_t(1000 + i);
        qor::copy_template_words(to.data() + 4, from.data() + 4, n);
        for (int32_t i = 0; i < 80; i++) {
            bool inside = i >= 4 && i < 4 + n;
            EXPECT_EQ(to[size_t(i)], inside ? 1000 + i : -7) << "n = " << n << ", word " << i;
        }
    }
}
