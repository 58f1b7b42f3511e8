// The interpreter's side of the watchdog: a raised flag is looked at on the
// next jump or process call; without a quit request the game runs on
// untouched, with one it ends as a quit always ends it.
#include "runtime/watchdog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "input/input.h"
#include "runtime/memory.h"
#include "runtime/opcodes.h"
#include "tests/runtime/machine.h"

using namespace qor;
using namespace qortest;

namespace {

// Counts RESULT up to 1000 in one frame.
Code counting_loop() {
    Code c;
    c.entry("main", 1, 0)
        .label("loop")
        .op(OP_PUSH, {RESULT})
        .op(OP_INCPRE)
        .op(OP_PUSH, {1000})
        .op(OP_LT)
        .op_to(OP_JF, "done")
        .op_to(OP_JMP, "loop")
        .label("done")
        .op(OP_RET);
    return c;
}

TEST(Watchdog, WithoutAQuitRequestTheProcessRunsOnUntouched) {
    load_machine(counting_loop());
    alt_x = 0;
    watchdog_due.store(true);
    run_frames(1);
    EXPECT_EQ(mem[RESULT], 1000);
    EXPECT_FALSE(watchdog_due.load()) << "the first jump taken looked at it";
}

TEST(Watchdog, AProcessCallLooksAtTheFlagToo) {
    Code c;
    c.entry("main", 1, 0).op_to(OP_CALLP, "child").op(OP_POP).op(OP_RET);
    c.entry("child", 2, 0).op(OP_RET);
    load_machine(c);
    alt_x = 0;
    watchdog_due.store(true);
    run_frames(1);
    EXPECT_FALSE(watchdog_due.load());
}

TEST(Watchdog, AQuitRequestEndsARunawayLoopWithStatus26) {
    Code c;
    c.entry("main", 1, 0).label("spin").op_to(OP_JMP, "spin");
    EXPECT_EXIT(
        {
            load_machine(c);
            alt_x = 1;  // the window was closed at the frame start
            watchdog_due.store(true);
            run_frames(1);
            _exit(0);  // not reached: the loop never ends by itself
        },
        ::testing::ExitedWithCode(26), "");
}

}  // namespace
