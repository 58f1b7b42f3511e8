// Operand expressions: numbers, operators with C precedence, and every
// kind of name the assembler resolves.
#include <gtest/gtest.h>

#include "runtime/image_layout.h"
#include "tests/tools/asm_test_support.h"

namespace qor::asmtool {
namespace {

// Declarations every case can use; the PUSH operand is at start_ip + 5.
const char kPrelude[] = R"(
const N = 100
const M = N + 1
global table[10]
string text[3]
local speed, pair[2]
process other(pos_y)
    private p, q
    RET
end
)";

int32_t push_operand(const std::string& expr) {
    std::string source = std::string(kPrelude) + "program main\n    PUSH " + expr + "\n    RET\nend\n";
    std::vector<int32_t> im = assemble_ok(source);
    if (im.size() <= size_t(H_START_IP)) return INT32_MIN;
    return im[size_t(im[H_START_IP] + 5)];
}

struct Case {
    const char* expr;
    int32_t value;
};

TEST(AssemblerNames, Expressions) {
    const Case cases[] = {
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"-5", -5},
        {"- -5", 5},
        {"10 - 4 - 3", 3},
        {"0x10 | 1", 17},
        {"0b101", 5},
        {"1 << 4 >> 2", 4},
        {"6 & 3 ^ 1", 3},   // & before ^
        {"1 | 2 ^ 3", 1},   // ^ before |
        {"1 + 2 << 1", 6},  // + before <<
        {"~0", -1},
        {"~0xFF000000", 0x00FFFFFF},
        {"-7 / 2", -3},
        {"-7 % 2", -1},
        {"'A'", 65},
        {"'\\n'", 10},
        {"'\\x7f'", 127},
        {"0xFFFFFFFF", -1},
        {"-2147483648", INT32_MIN},
        {"0xDAD00000 | 30", int32_t(0xDAD0001E)},
    };
    for (const Case& c : cases) EXPECT_EQ(push_operand(c.expr), c.value) << c.expr;
}

TEST(AssemblerNames, PredefinedNames) {
    const Case cases[] = {
        {"mouse", 9},
        {"mouse.pos_x", 9},
        {"mouse.graphic", 13},
        {"mouse.right_button", 20},
        {"scroll.depth", 23},
        {"scroll[3].camera_id", 23 + 3 * 10 + 1},
        {"scroll[9].back_y", 23 + 99},
        {"m7[2].focus", 123 + 2 * 7 + 5},
        {"m8[9].depth", 221 + 36},
        {"setup.cd_volume", 201 + 7},
        {"timer[2]", 1531},
        {"args[0]", 1551},
        {"args[9]", 1560},
        {"video_modes[5]", 1438},
        {"fps", 1549},
        {"file_unit_size", 1596},
        {"self_id", 0},
        {"status", 4},
        {"pos_x", 26},
        {"scale", 31},
        {"coord_denominator", 38},
        {"sizeof(scroll)", 100},
        {"sizeof(scroll[1])", 10},
        {"sizeof(timer)", 10},
    };
    for (const Case& c : cases) EXPECT_EQ(push_operand(c.expr), c.value) << c.expr;
}

TEST(AssemblerNames, ProgramNames) {
    // table at 1597..1606, text's marker at 1607 and text at 1608.
    const Case cases[] = {
        {"N", 100},
        {"M * 2", 202},
        {"table", 1597},
        {"table[9]", 1606},
        {"table[N / 50]", 1599},
        {"sizeof(table)", 10},
        {"text", 1608},
        {"sizeof(text)", 1},
        {"speed", 39},
        {"pair[1]", 41},
        {"type(other)", 1},
        {"type(main)", 2},
        {"other", 1609},
    };
    for (const Case& c : cases) EXPECT_EQ(push_operand(c.expr), c.value) << c.expr;
}

// Private names belong to their block: `p` is a record offset in `other`
// and unknown elsewhere, where a global of the same name may not exist.
TEST(AssemblerNames, PrivatesAreLocalToTheirBlock) {
    std::vector<int32_t> im = assemble_ok(R"(
local extra
process a
    private p
    PUSHL p
    RET
end
process b
    private x, p
    PUSHL p
    RET
end
program main
    RET
end
)");
    // public_count is 40, so a's p is 40 and b's p is 41. Block a spans
    // 1597..1606 (PUSHL's operand at 1605); b starts at 1607.
    EXPECT_EQ(im[1605], 40);
    EXPECT_EQ(im[1607 + 9], 41);
}

}  // namespace
}  // namespace qor::asmtool
