// signal, get_id, let_me_alone, malloc/free and ignore_error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "library/builtins.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "runtime/opcodes.h"
#include "runtime/scheduler.h"
#include "tests/runtime/machine.h"

using namespace qor;
using namespace qortest;

namespace {

// Built-in numbers as the dispatcher indexes them.
constexpr int B_SIGNAL = 0, B_GET_ID = 9, B_LET_ME_ALONE = 66, B_MALLOC = 156, B_FREE = 157, B_IGNORE = 139;
constexpr int32_t OUT = 1610;  // results written here, one per word

// Pushes the address OUT+slot as the target that a later OP_ASSIGNPOP fills with a call's result.
Code& store(Code& c, int32_t slot) { return c.op(OP_PUSH, {OUT + slot}); }

// main: calls `count` processes of type 2 that sleep in a loop, then runs `body`.
Code with_children(int count) {
    // The caller appends the body and must then call add_child, since the child entry is not added
    // here.
    Code c;
    c.entry("main", 1, 0);
    for (int i = 0; i < count; i++) c.op_to(OP_CALLP, "child").op(OP_POP);
    return c;
}

// A type 2 process that does nothing but run frames forever.
Code& add_child(Code& c) { return c.entry("child", 2, 0).label("cl").op(OP_FRAME).op_to(OP_JMP, "cl"); }

// Record ids of this layout: init, main, then the children in order.
constexpr int32_t REC = (PUBLIC + PRIVATE + 1) & ~1;
constexpr int32_t MAIN_ID = PROCESS_AREA + REC;
constexpr int32_t KID1 = MAIN_ID + REC, KID2 = KID1 + REC, KID3 = KID2 + REC;

TEST(Signal, KillReturnsTheIdAndTheProcessGoesAtTheNextFrameStart) {
    Code c = with_children(1);
    // Signal 0 kills KID1. KID3 is never created, since main starts only one child.
    store(c, 0).op(OP_PUSH2, {KID1, 0}).op(OP_CALLB, {B_SIGNAL}).op(OP_ASSIGNPOP);
    store(c, 1).op(OP_PUSH2, {KID3, 0}).op(OP_CALLB, {B_SIGNAL}).op(OP_ASSIGNPOP);
    c.label("loop").op(OP_FRAME).op_to(OP_JMP, "loop");
    add_child(c);
    load_machine(c);
    ASSERT_EQ(id_start, MAIN_ID);
    run_frames(1);
    EXPECT_EQ(mem[OUT + 0], KID1);
    EXPECT_EQ(mem[OUT + 1], 0) << "a slot never used is not a live process";
    EXPECT_EQ(mem[KID1 + L_status], ST_KILLED) << "killed, still linked until the next frame start";
    EXPECT_EQ(mem[MAIN_ID + L_child_id], KID1);
    // The next frame start frees the killed record and clears main's child link.
    run_frames(1);
    EXPECT_EQ(mem[KID1 + L_status], ST_FREE);
    EXPECT_EQ(mem[MAIN_ID + L_child_id], 0);
}

// Signal 102 is sent to type 2. B is type 3 but a descendant of a, and by these expectations it
// sleeps too, while main stays alive.
TEST(Signal, TypeSignalsWithTreeReachDescendants) {
    // main -> a (type 2) -> b (type 3); signal(type 2, 102) puts both asleep.
    Code c;
    c.entry("main", 1, 0).op_to(OP_CALLP, "a").op(OP_POP);
    c.op(OP_PUSH2, {2, 102}).op(OP_CALLBD, {B_SIGNAL});
    c.label("loop").op(OP_FRAME).op_to(OP_JMP, "loop");
    c.entry("a", 2, 0).op_to(OP_CALLP, "b").op(OP_POP).label("al").op(OP_FRAME).op_to(OP_JMP, "al");
    c.entry("b", 3, 0).label("bl").op(OP_FRAME).op_to(OP_JMP, "bl");
    load_machine(c);
    run_frames(1);
    int32_t a = id_start + iloc_len, b = a + iloc_len;
    EXPECT_EQ(mem[a + L_status], ST_ASLEEP);
    EXPECT_EQ(mem[b + L_status], ST_ASLEEP);
    EXPECT_EQ(mem[id_start + L_status], ST_ALIVE);
}

// The record of the one process of type `type`.
int32_t record_of_type(int32_t type) {
    for (int32_t p = id_start; p <= id_end; p += iloc_len)
        if (mem[p + L_status] != ST_FREE && mem[p + L_type_code] == type) return p;
    return 0;
}

// Calls bi_signal directly, like qortest::call, so the tests can act between frames.
int32_t signal_now(int32_t target, int32_t s) {
    pila[1] = target;
    pila[2] = s;
    sp = 1;
    bi_signal();
    return pila[1];
}

TEST(Signal, TreeSignalsReachEveryGenerationAndEndOnACycle) {
    // main -> a -> {b -> d, c}: the walk goes down children and along
    // older siblings at every level.
    Code c;
    c.entry("main", 1, 0).op_to(OP_CALLP, "a").op(OP_POP).label("ml").op(OP_FRAME).op_to(OP_JMP, "ml");
    c.entry("a", 2, 0).op_to(OP_CALLP, "b").op(OP_POP).op_to(OP_CALLP, "c").op(OP_POP);
    c.label("al").op(OP_FRAME).op_to(OP_JMP, "al");
    c.entry("b", 3, 0).op_to(OP_CALLP, "d").op(OP_POP).label("bl").op(OP_FRAME).op_to(OP_JMP, "bl");
    c.entry("c", 4, 0).label("cl").op(OP_FRAME).op_to(OP_JMP, "cl");
    c.entry("d", 5, 0).label("dl").op(OP_FRAME).op_to(OP_JMP, "dl");
    load_machine(c);
    run_frames(1);
    const int32_t a = record_of_type(2), tree[] = {a, record_of_type(3), record_of_type(4), record_of_type(5)};
    for (int32_t p : tree) ASSERT_NE(p, 0);

    EXPECT_EQ(signal_now(a, 102), a);
    for (int32_t p : tree) EXPECT_EQ(mem[p + L_status], ST_ASLEEP) << "record " << p;
    EXPECT_EQ(mem[id_start + L_status], ST_ALIVE) << "the caller of the subtree is not in it";

    // A game-written link that closes a cycle (d's child is b): the walk
    // still ends, having reached the whole tree.
    mem[tree[3] + L_child_id] = tree[1];
    EXPECT_EQ(signal_now(a, 103), a);
    for (int32_t p : tree) EXPECT_EQ(mem[p + L_status], ST_FROZEN) << "record " << p;
    EXPECT_EQ(mem[id_start + L_status], ST_ALIVE);
}

TEST(GetId, ReturnsEachLiveProcessOnceThenZeroUntilTheNextFrame) {
    Code c = with_children(3);
    // Four calls of get_id(2) for three children: the fourth finds none left in this frame.
    for (int i = 0; i < 4; i++) store(c, i).op(OP_PUSH, {2}).op(OP_CALLB, {B_GET_ID}).op(OP_ASSIGNPOP);
    c.op(OP_FRAME);
    store(c, 4).op(OP_PUSH, {2}).op(OP_CALLB, {B_GET_ID}).op(OP_ASSIGNPOP);
    c.label("loop").op(OP_FRAME).op_to(OP_JMP, "loop");
    add_child(c);
    load_machine(c);
    run_frames(2);
    EXPECT_EQ(mem[OUT + 0], KID1);
    EXPECT_EQ(mem[OUT + 1], KID2);
    EXPECT_EQ(mem[OUT + 2], KID3);
    EXPECT_EQ(mem[OUT + 3], 0);
    EXPECT_EQ(mem[OUT + 4], KID1) << "the scan restarts after a frame statement";
}

TEST(GetId, SkipsSleepingProcessesButFindsFrozenOnes) {
    Code c = with_children(3);
    int32_t kid1 = KID1, kid2 = KID2, kid3 = KID3;
    // Signal 2 sleeps kid1 and signal 3 freezes kid2. get_id passes over kid1 only, so the results
    // are kid2, kid3, then 0.
    c.op(OP_PUSH2, {kid1, 2}).op(OP_CALLBD, {B_SIGNAL});  // asleep
    c.op(OP_PUSH2, {kid2, 3}).op(OP_CALLBD, {B_SIGNAL});  // frozen
    for (int i = 0; i < 3; i++) store(c, i).op(OP_PUSH, {2}).op(OP_CALLB, {B_GET_ID}).op(OP_ASSIGNPOP);
    c.label("loop").op(OP_FRAME).op_to(OP_JMP, "loop");
    add_child(c);
    load_machine(c);
    ASSERT_EQ(id_start + iloc_len, kid1);
    run_frames(1);
    EXPECT_EQ(mem[OUT + 0], kid2);
    EXPECT_EQ(mem[OUT + 1], kid3);
    EXPECT_EQ(mem[OUT + 2], 0);
}

TEST(LetMeAlone, KillsEveryOtherProcess) {
    Code c = with_children(2);
    c.op(OP_CALLBD, {B_LET_ME_ALONE});
    c.label("loop").op(OP_FRAME).op_to(OP_JMP, "loop");
    add_child(c);
    load_machine(c);
    run_frames(1);
    EXPECT_EQ(mem[id_start + iloc_len + L_status], ST_KILLED);
    EXPECT_EQ(mem[id_start + L_status], ST_ALIVE);
    run_frames(1);
    // After the next frame start frees both children, only main remains in the count.
    EXPECT_EQ(procesos, 1);
}

TEST(Malloc, BlocksAreOddAddressableAndFreedOnce) {
    Code c;
    c.entry("main", 1, 0);
    // Allocates 10 words, writes 123 at offset 9 and reads it back, then allocates 5 more. The
    // block is freed once (result 1), error 180 is ignored, and the second free returns 0.
    store(c, 0).op(OP_PUSH, {10}).op(OP_CALLB, {B_MALLOC}).op(OP_ASSIGNPOP);
    // write 123 into the block's last word through the ordinary path
    c.op(OP_PUSHG, {OUT}).op(OP_ADDI, {9}).op(OP_PUSH, {123}).op(OP_ASSIGNPOP);
    store(c, 1).op(OP_PUSHG, {OUT}).op(OP_LOADI, {9}).op(OP_ASSIGNPOP);
    store(c, 2).op(OP_PUSH, {5}).op(OP_CALLB, {B_MALLOC}).op(OP_ASSIGNPOP);
    store(c, 3).op(OP_PUSHG, {OUT}).op(OP_CALLB, {B_FREE}).op(OP_ASSIGNPOP);
    c.op(OP_PUSH, {180}).op(OP_CALLBD, {B_IGNORE});
    store(c, 4).op(OP_PUSHG, {OUT}).op(OP_CALLB, {B_FREE}).op(OP_ASSIGNPOP);
    c.op(OP_RET);
    load_machine(c);
    run_frames(1);
    int32_t w = mem[OUT];
    EXPECT_EQ(w & 1, 1);
    EXPECT_GT(w, imem_max);
    EXPECT_EQ(mem[OUT + 1], 123);
    EXPECT_NE(mem[OUT + 2], 0);
    EXPECT_GT(mem[OUT + 2], w + 10) << "blocks do not overlap";
    EXPECT_EQ(mem[OUT + 3], 1);
    EXPECT_EQ(mem[OUT + 4], 0) << "second free fails (error 180 ignored)";
    EXPECT_TRUE(data_range_ok(mem[OUT + 2], mem[OUT + 2] + 5));
    EXPECT_FALSE(data_range_ok(w, w + 3)) << "a freed block is no longer a valid range";
    EXPECT_TRUE(data_range_ok(1, imem_max));
    EXPECT_FALSE(data_range_ok(0, 5));
}

// name labels the case, body holds raw bytecode words placed after main's entry, and line is a
// regular expression matched against the output.
struct ErrorCase {
    const char* name;
    std::vector<int32_t> body;
    const char* line;
};

const ErrorCase kErrors[] = {
    {"malloc of 0 words", {OP_PUSH, 0, OP_CALLB, B_MALLOC}, "Error 181 \\(malloc\\) "},
    {"free of a non-block", {OP_PUSH, 12345, OP_CALLB, B_FREE}, "Error 180 \\(free\\) "},
};

class ErrorLines : public ::testing::TestWithParam<ErrorCase> {};

// EXPECT_EXIT runs the block in a child process and matches its stderr. dup2(2, 1) sends stdout
// there as well, so the error line is seen wherever it is printed.
TEST_P(ErrorLines, PrintNumberNameAndTextThenExit26) {
    const ErrorCase& ec = GetParam();
    Code c;
    c.entry("main", 1, 0);
    for (int32_t w : ec.body) c.word(w);
    c.op(OP_RET);
    EXPECT_EXIT(
        {
            dup2(2, 1);
            load_machine(c);
            run_frames(1);
        },
        ::testing::ExitedWithCode(26), ec.line);
}

INSTANTIATE_TEST_SUITE_P(Builtins, ErrorLines, ::testing::ValuesIn(kErrors));

TEST(IgnoreError, TheListHolds127AndThenRaises168) {
    Code c;
    c.entry("main", 1, 0);
    // Ignores 127 distinct error numbers, 1000 to 1126.
    for (int n = 0; n < 127; n++) c.op(OP_PUSH, {1000 + n}).op(OP_CALLBD, {B_IGNORE});
    // The 128th call names 1000, already in the list, yet the expected outcome is still error 168
    // and exit code 26.
    store(c, 0).op(OP_PUSH, {1000}).op(OP_CALLB, {B_IGNORE}).op(OP_ASSIGNPOP);
    c.op(OP_RET);
    EXPECT_EXIT(
        {
            dup2(2, 1);
            load_machine(c);
            run_frames(1);
        },
        ::testing::ExitedWithCode(26), "Error 168 \\(ignore_error\\) ");
}

TEST(IgnoreError, IgnoredErrorsLetTheBuiltInReturnItsFailure) {
    Code c;
    // With 181 ignored, malloc(0) returns 0 instead of stopping the program. The 55 stored
    // beforehand shows the result was actually written.
    c.entry("main", 1, 0).op(OP_PUSH, {181}).op(OP_CALLBD, {B_IGNORE});
    store(c, 0).op(OP_PUSH, {0}).op(OP_CALLB, {B_MALLOC}).op(OP_ASSIGNPOP).op(OP_RET);
    load_machine(c);
    mem[OUT] = 55;
    run_frames(1);
    EXPECT_EQ(mem[OUT], 0);
    // ignore_errors is global and outlives this machine, so it is reset after the run to keep it
    // from silencing other tests.
    ignore_errors = 1;
    Code d;
    d.entry("main", 1, 0);
    store(d, 0).op(OP_PUSH, {12345}).op(OP_CALLB, {B_FREE}).op(OP_ASSIGNPOP).op(OP_RET);
    load_machine(d);
    mem[OUT] = 55;
    run_frames(1);
    ignore_errors = 0;
    EXPECT_EQ(mem[OUT], 0) << "the header flag silences every error";
}

}  // namespace
