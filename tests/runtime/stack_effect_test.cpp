// The stack-effect columns of the opcode table, which the assembler's
// checks rely on, against what the interpreter really does: an
// instruction given exactly the values it takes, above a marker, leaves
// the number of values the table says, and the marker under them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "runtime/memory.h"
#include "runtime/opcodes.h"
#include "tests/runtime/machine.h"

namespace {

using namespace qortest;
using namespace qor;

constexpr int32_t MARKER = 0x5A5A;
// A value every instruction here accepts as an address, a unit address
// pair, an index, a divisor and a shift count alike: a test global.
constexpr int32_t VALUE = GLOBALS + 8;

// Instructions that move control, build processes or read strings: their
// effect is not a plain replacement of values (the checks treat them apart).
bool plain(int code) {
    switch (code) {
        case OP_JMP: case OP_JF: case OP_CASE: case OP_CASERANGE: case OP_RET: case OP_RETV:
        case OP_FRAME: case OP_FRAMEP: case OP_CLONE: case OP_CALLB: case OP_CALLBD: case OP_CALLP:
        case OP_PARAMS: case OP_PARAM: case OP_PARAML: case OP_BPARAM: case OP_WPARAM: case OP_SPARAM:
        case OP_TYPE: case OP_PRIVDATA: case OP_PRIVSKIP: case OP_IMPORT: case OP_SKIP:
            return false;
        default:
            return true;
    }
}

bool string_op(const char* name) { return name[0] == 'S' && name[1] != 'H' && name[1] != 'U'; }

TEST(StackEffect, PlainInstructionsLeaveWhatTheTableSays) {
    int tested = 0;
    for (int code = 0; code < 256; code++) {
        const OpcodeInfo& info = opcode_info(uint32_t(code));
        if (!info.name || !plain(code) || string_op(info.name)) continue;
        SCOPED_TRACE(info.name);
        ASSERT_GE(info.taken, 0);
        ASSERT_GE(info.left, 0);
        Code c;
        c.entry("main", 1, 0).op(OP_PUSH, {RESULT}).op(OP_PUSH, {MARKER});
        for (int i = 0; i < info.taken; i++) c.op(OP_PUSH, {VALUE});
        c.word(code);
        for (int i = 0; i < info.operands; i++) c.word(1);
        for (int i = 0; i < info.left; i++) c.op(OP_POP);
        c.op(OP_ASSIGNPOP).op(OP_RET);
        load_machine(c);
        run_frames(1);
        EXPECT_EQ(mem[RESULT], MARKER);
        tested++;
    }
    // The filter above must leave the bulk of the table to be checked.
    EXPECT_GT(tested, 80);
}

// One value fewer than the table says is a stack underflow: the taken
// count is not merely balanced by the left one.
TEST(StackEffectDeathTest, OneValueFewerUnderflows) {
    for (int code = 0; code < 256; code++) {
        const OpcodeInfo& info = opcode_info(uint32_t(code));
        if (!info.name || !plain(code) || string_op(info.name) || info.taken == 0) continue;
        SCOPED_TRACE(info.name);
        Code c;
        c.entry("main", 1, 0);
        for (int i = 0; i < info.taken - 1; i++) c.op(OP_PUSH, {VALUE});
        c.word(code);
        for (int i = 0; i < info.operands; i++) c.word(1);
        c.op(OP_RET);
        EXPECT_EXIT(
            {
                dup2(2, 1);
                load_machine(c);
                run_frames(1);
                std::exit(0);
            },
            ::testing::ExitedWithCode(26), "Stack underflow");
    }
}

TEST(StackEffect, StringInstructionsTakeWhatTheTableSays) {
    // Empty strings in test globals; each instruction's result values are
    // dropped and the marker must be next.
    for (int code : {OP_SCOPY, OP_SCAT, OP_SADD, OP_SSUB, OP_SSUBSET, OP_SLEN, OP_SEQ, OP_SNE, OP_SGT, OP_SLT,
                     OP_SLE, OP_SGE}) {
        const OpcodeInfo& info = opcode_info(uint32_t(code));
        SCOPED_TRACE(info.name);
        Code c;
        c.entry("main", 1, 0).op(OP_PUSH, {RESULT}).op(OP_PUSH, {MARKER});
        for (int i = 0; i < info.taken; i++) c.op(OP_PUSH, {GLOBALS + 16 + 8 * i});
        c.word(code);
        for (int i = 0; i < info.left; i++) c.op(OP_POP);
        c.op(OP_ASSIGNPOP).op(OP_RET);
        load_machine(c);
        run_frames(1);
        EXPECT_EQ(mem[RESULT], MARKER);
    }
}

}  // namespace
