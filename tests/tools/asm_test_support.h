// Helpers shared by the assembler tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/asm/assembler.h"

namespace qor::asmtool {

// Assembles `source`, failing the test with the messages if it has errors.
inline std::vector<int32_t> assemble_ok(const std::string& source) {
    std::vector<int32_t> image;
    Diagnostics diags;
    bool ok = assemble(source, image, diags);
    EXPECT_TRUE(ok) << format_diagnostics("test.qasm", diags);
    return image;
}

inline std::vector<int32_t> slice(const std::vector<int32_t>& image, size_t from, size_t count) {
    if (from + count > image.size()) return {};
    return std::vector<int32_t>(image.begin() + long(from), image.begin() + long(from + count));
}

}  // namespace qor::asmtool
