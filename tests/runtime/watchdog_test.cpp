// The watchdog's decision: without a quit request the game runs on, with
// one a runaway loop ends as a quit always ends it.
#include "runtime/watchdog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "input/input.h"
#include "runtime/memory.h"
#include "runtime/opcodes.h"
#include "tests/runtime/machine.h"

using namespace qor;
using namespace qortest;

namespace {

TEST(Watchdog, WithoutAQuitRequestTheGameGoesOn) {
    Code c;
    c.entry("main", 1, 0).op(OP_RET);
    load_machine(c);
    alt_x = 0;
    watchdog_due.store(true);
    watchdog_fire();
    EXPECT_FALSE(watchdog_due.load()) << "looked at and lowered";
}

TEST(Watchdog, AFrameStartLowersAStaleFlag) {
    Code c;
    c.entry("main", 1, 0).op(OP_FRAME).op(OP_RET);
    load_machine(c);
    watchdog_due.store(true);
    run_frames(1);
    EXPECT_FALSE(watchdog_due.load());
}

// The loop never ends by itself, so it is still spinning whenever the
// helper raises the flag: the jump back sees it and the quit request read
// at the frame start ends the game.
TEST(Watchdog, AQuitRequestEndsARunawayLoopWithStatus26) {
    Code c;
    c.entry("main", 1, 0).label("spin").op_to(OP_JMP, "spin");
    EXPECT_EXIT(
        {
            load_machine(c);
            alt_x = 1;  // the window was closed: read at the frame start
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                watchdog_wake();
            }).detach();
            run_frames(1);
            _exit(0);  // not reached
        },
        ::testing::ExitedWithCode(26), "");
}

}  // namespace
