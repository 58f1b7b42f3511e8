// Processes: calls, functions that yield, clones, frame percentages, the
// scheduler's order, removal and adoption of orphans.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "runtime/clock.h"
#include "runtime/image_layout.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "runtime/opcodes.h"
#include "runtime/scheduler.h"
#include "tests/runtime/machine.h"

using namespace qor;
using namespace qortest;

namespace {

constexpr int32_t LOGN = 1598;
constexpr int32_t LOG = 1600;

// Appends a value to the log: begin pushes the slot address, the caller
// computes the value, end stores it.
Code& log_begin(Code& c) { return c.op(OP_PUSHG, {LOGN}).op(OP_ADDI, {LOG}); }
Code& log_end(Code& c) { return c.op(OP_ASSIGNPOP).op(OP_PUSH, {LOGN}).op(OP_INCPRE).op(OP_POP); }
Code& log_value(Code& c, int32_t v) { return log_end(log_begin(c).op(OP_PUSH, {v})); }

// Calls `target` and logs what the call gives back. The result goes
// through a scratch word: the callee may log in between.
constexpr int32_t TMP = 1599;
Code& log_call(Code& c, const std::string& target) {
    c.op(OP_PUSH, {TMP}).op_to(OP_CALLP, target).op(OP_ASSIGNPOP);
    return log_end(log_begin(c).op(OP_PUSHG, {TMP}));
}

std::vector<int32_t> log_contents() {
    return std::vector<int32_t>(mem + LOG, mem + LOG + mem[LOGN]);
}

Code& set_local(Code& c, int32_t offset, int32_t v) {
    return c.op(OP_PUSHLADDR, {offset}).op(OP_PUSH, {v}).op(OP_ASSIGNPOP);
}

// A process that logs `tag` once per run and yields forever.
Code& looping_process(Code& c, const std::string& name, int32_t type, int32_t priority) {
    c.entry(name, type, 0);
    set_local(c, L_priority, priority);
    c.label(name + "_loop");
    log_value(c, type);
    return c.op(OP_FRAME).op_to(OP_JMP, name + "_loop");
}

TEST(Scheduler, HigherPriorityRunsFirstAndTiesGoBySlot) {
    Code c;
    c.entry("main", 1, 0).op_to(OP_CALLP, "p").op(OP_POP).op_to(OP_CALLP, "q").op(OP_POP).op_to(OP_CALLP, "r").op(OP_POP);
    c.label("loop");
    log_value(c, 1);
    c.op(OP_FRAME).op_to(OP_JMP, "loop");
    looping_process(c, "p", 2, 5);
    looping_process(c, "q", 3, 10);
    looping_process(c, "r", 4, 5);
    load_machine(c);
    run_frames(2);
    // Frame 1: each callee runs at once, nested in main. Frame 2: by
    // priority, p before r (same priority, lower slot), main last.
    EXPECT_EQ(log_contents(), (std::vector<int32_t>{2, 3, 4, 1, 3, 2, 4, 1}));
}

TEST(Calls, OrdinaryProcessReturnsItsIdAtItsFirstFrame) {
    Code c;
    c.entry("main", 1, 0);
    log_call(c, "p").op(OP_FRAME).op(OP_FRAME).op(OP_RET);
    looping_process(c, "p", 2, 0);
    load_machine(c);
    run_frames(2);
    int32_t p_id = id_start + iloc_len;
    // p logs 2, returns its id to main; next frame p runs once more.
    EXPECT_EQ(log_contents(), (std::vector<int32_t>{2, p_id, 2}));
}

TEST(Calls, FunctionThatYieldsPutsItsCallerToSleepAndReturnsLater) {
    Code c;
    c.entry("main", 1, 0);
    log_value(c, 1);
    log_call(c, "f").op(OP_RET);
    c.entry("f", 2, 0, true);
    log_value(c, 100);
    c.op(OP_FRAME);
    log_value(c, 101);
    c.op(OP_PUSH, {5}).op(OP_RETV);
    load_machine(c);
    int frames = run_frames(5);
    EXPECT_EQ(log_contents(), (std::vector<int32_t>{1, 100, 101, 5}));
    // f's first FRAME hands control back up the chain and puts main to
    // sleep, but f itself is not marked done: it goes on in the same
    // frame, returns, and main wakes in that frame too.
    EXPECT_EQ(frames, 1);
}

TEST(Calls, ParametersLandInLocalsAndTheCallerGetsTheResult) {
    Code c;
    c.entry("main", 1, 0);
    log_begin(c).op(OP_PUSH3, {7, 8, 9}).op_to(OP_CALLP, "sum");
    log_end(c).op(OP_RET);
    c.entry("sum", 2, 3, true).op(OP_PARAML, {40}).op(OP_PARAML, {41}).op(OP_PUSH, {1620}).op(OP_PARAM);
    c.op(OP_PUSHL, {40}).op(OP_PUSHL, {41}).op(OP_ADD).op(OP_PUSHG, {1620}).op(OP_MULI, {100}).op(OP_ADD).op(OP_RETV);
    load_machine(c);
    run_frames(1);
    EXPECT_EQ(log_contents(), (std::vector<int32_t>{7 + 8 + 900}));
}

TEST(Frames, FramePercentagesSetHowOftenAProcessRuns) {
    struct Row {
        int32_t percent;
        int frames;
        int expected_runs;
    } rows[] = {{50, 3, 6}, {200, 4, 2}, {100, 3, 3}};
    for (const Row& r : rows) {
        Code c;
        c.entry("main", 1, 0).op_to(OP_CALLP, "p").op(OP_POP).label("loop").op(OP_FRAME).op_to(OP_JMP, "loop");
        c.entry("p", 2, 0).label("ploop");
        log_value(c, 2);
        c.op(OP_PUSH, {r.percent}).op(OP_FRAMEP).op_to(OP_JMP, "ploop");
        load_machine(c);
        run_frames(r.frames);
        EXPECT_EQ(int(mem[LOGN]), r.expected_runs) << "FRAMEP " << r.percent;
    }
}

TEST(Frames, ZeroPercentRunsAgainInTheSameFrame) {
    Code c;
    c.entry("main", 1, 0).label("loop");
    log_value(c, 1);
    c.op(OP_PUSH, {LOGN}).op(OP_LOAD).op(OP_PUSH, {5}).op(OP_LT).op_to(OP_JF, "done");
    c.op(OP_PUSH, {0}).op(OP_FRAMEP).op_to(OP_JMP, "loop");
    c.label("done").op(OP_RET);
    load_machine(c);
    EXPECT_EQ(run_frames(10), 1);
    EXPECT_EQ(int(mem[LOGN]), 5);
}

TEST(Clone, CopiesPrivatesAndStartsAfterTheOperand) {
    Code c;
    c.entry("main", 1, 0);
    set_local(c, 40, 7);
    c.op_to(OP_CLONE, "parent");
    log_begin(c).op(OP_PUSHL, {40});  // only the clone gets here
    log_end(c).op(OP_RET);
    c.label("parent");
    log_value(c, 1);
    c.op(OP_FRAME).op(OP_RET);
    load_machine(c);
    run_frames(1);
    EXPECT_EQ(log_contents(), (std::vector<int32_t>{1, 7}));
    int32_t clone = id_start + iloc_len;
    EXPECT_EQ(mem[clone + L_parent_id], id_start);
    EXPECT_EQ(mem[clone + L_caller_id], 0);
}

TEST(Removal, OrphansGoToTheInitProcessAndIdEndShrinks) {
    Code c;
    c.entry("main", 1, 0).op_to(OP_CALLP, "a").op(OP_POP).label("loop").op(OP_FRAME).op_to(OP_JMP, "loop");
    c.entry("a", 2, 0).op_to(OP_CALLP, "b").op(OP_POP).op_to(OP_CALLP, "b").op(OP_POP).op(OP_FRAME).op(OP_RET);
    c.entry("b", 3, 0).label("bloop").op(OP_FRAME).op_to(OP_JMP, "bloop");
    load_machine(c);
    run_frames(1);
    int32_t a = id_start + iloc_len, b1 = a + iloc_len, b2 = b1 + iloc_len;
    EXPECT_EQ(mem[a + L_child_id], b2);
    EXPECT_EQ(id_end, b2);
    run_frames(1);  // a returns: b1 and b2 become children of init
    EXPECT_EQ(mem[a + L_status], ST_FREE);
    EXPECT_EQ(mem[b1 + L_parent_id], id_init);
    EXPECT_EQ(mem[b2 + L_parent_id], id_init);
    EXPECT_EQ(mem[id_init + L_child_id], b2) << "the orphans are init's youngest children, in their old order";
    EXPECT_EQ(mem[b2 + L_older_sibling], b1);
    EXPECT_EQ(mem[b1 + L_older_sibling], id_start);
    EXPECT_EQ(mem[id_start + L_younger_sibling], b1);
    EXPECT_EQ(procesos, 3);
}

TEST(Removal, IdEndStepsBackOverFreeRecords) {
    Code c;
    c.entry("main", 1, 0).op_to(OP_CALLP, "a").op(OP_POP).op_to(OP_CALLP, "a").op(OP_POP).label("loop").op(OP_FRAME).op_to(OP_JMP, "loop");
    c.entry("a", 2, 0).op(OP_FRAME).op(OP_RET);
    load_machine(c);
    run_frames(1);
    EXPECT_EQ(id_end, id_start + 2 * iloc_len);
    run_frames(1);
    EXPECT_EQ(id_end, id_start);
}

TEST(Limits, DeepRecursionStopsWithStackOverflow) {
    Code c;
    c.entry("main", 1, 0).op(OP_PUSH3, {1, 2, 3}).op_to(OP_CALLP, "p").op(OP_RET);
    c.entry("p", 2, 3).op(OP_PUSH3, {1, 2, 3}).op_to(OP_CALLP, "p").op(OP_RET);
    EXPECT_EXIT(
        {
            dup2(2, 1);
            load_machine(c);
            run_frames(1);
        },
        ::testing::ExitedWithCode(26), "Error: Stack overflow!");
}

TEST(Limits, NoSlotLeftIsTooManyProcesses) {
    Code c;
    c.entry("main", 1, 0).label("loop").op_to(OP_CALLP, "p").op(OP_POP).op_to(OP_JMP, "loop");
    c.entry("p", 2, 0).label("ploop").op(OP_FRAME).op_to(OP_JMP, "ploop");
    MachineOptions opt;
    opt.max_processes = 3;
    EXPECT_EXIT(
        {
            dup2(2, 1);
            load_machine(c, opt);
            run_frames(1);
        },
        ::testing::ExitedWithCode(26), "Error: Too many process!");
}

TEST(Timing, SetFpsClampsAndReturnsTheRateUsed) {
    struct Row {
        int32_t fps, skips, result;
        double period;
        int32_t max_skips;
    } rows[] = {{24, 0, 24, 100.0 / 24, 0}, {2, 20, 4, 25, 10}, {500, -1, 100, 1, 0}, {30, 2, 30, 100.0 / 30, 2}};
    for (const Row& r : rows) {
        Code c;
        c.entry("main", 1, 0).op(OP_PUSH, {RESULT}).op(OP_PUSH2, {r.fps, r.skips}).op(OP_CALLB, {42}).op(OP_ASSIGNPOP).op(OP_RET);
        load_machine(c);
        run_frames(1);
        EXPECT_EQ(mem[RESULT], r.result);
        EXPECT_DOUBLE_EQ(ireloj, r.period);
        EXPECT_EQ(max_saltos, r.max_skips);
    }
}

// About 248 days into a game the clock in hundredths passes INT_MAX. The
// timers go on counting the hundredths that pass (wrapping as the clock
// does), and pacing follows the clock instead of waiting for it to climb
// back to the due time it had before the wrap.
TEST(Timing, TimersAndPacingCarryOnAcrossTheClockWrap) {
    Code c;
    c.entry("main", 1, 0).label("loop").op(OP_FRAME).op_to(OP_JMP, "loop");
    load_machine(c);
    run_frames(1);
    clock_advance(double(INT32_MAX) - 300);
    run_frames(1);
    const int32_t clock_before = get_reloj(), timer_before = mem[G_timer + 3];
    ASSERT_GT(clock_before, INT32_MAX - 400);
    EXPECT_EQ(run_frames(240), 240);
    const int32_t clock_after = get_reloj();
    EXPECT_LT(clock_after, 0) << "the clock wrapped";
    const uint32_t passed = uint32_t(clock_after) - uint32_t(clock_before);
    EXPECT_EQ(passed, 1000u) << "240 frames of 100/24 hundredths";
    EXPECT_EQ(uint32_t(mem[G_timer + 3]) - uint32_t(timer_before), passed);
    EXPECT_NEAR(freloj, double(clock_after) + ireloj, 1.0) << "the due time follows the wrapped clock";
}

}  // namespace

namespace {

TEST(Calls, AFunctionsLaterFramesEachTakeAFrame) {
    Code c;
    c.entry("main", 1, 0);
    log_call(c, "f").op(OP_RET);
    c.entry("f", 2, 0, true).op(OP_FRAME).op(OP_FRAME).op(OP_FRAME).op(OP_PUSH, {9}).op(OP_RETV);
    load_machine(c);
    EXPECT_EQ(run_frames(10), 3) << "first FRAME in frame 1 (no wait), then one frame per FRAME";
    EXPECT_EQ(log_contents(), (std::vector<int32_t>{9}));
}

}  // namespace
