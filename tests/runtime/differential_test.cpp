// Differential check: random valid programs run by the shipped machine and
// by the plain reference (the pick by a scan of every record) must leave
// the same memory, run the processes in the same order and end with the
// same process table. QORVANE_DIFF_PROGRAMS raises the number of programs
// for a longer run (the fuzz harness schedule_diff_fuzz runs the same
// check on programs chosen by the fuzzer).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "runtime/image_layout.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "runtime/opcodes.h"
#include "runtime/ready_queue.h"
#include "runtime/scheduler.h"
#include "tests/runtime/random_program.h"

using namespace qor;
using namespace qortest;

namespace {

int programs() {
    const char* v = std::getenv("QORVANE_DIFF_PROGRAMS");
    return v ? std::atoi(v) : 150;
}

// The first word where two images differ, for the failure message.
int64_t first_difference(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        if (a[i] != b[i]) return int64_t(i);
    return a.size() == b.size() ? -1 : int64_t(std::min(a.size(), b.size()));
}

TEST(Differential, RandomProgramsRunAlikeOnBothMachines) {
    int n = programs();
    int64_t total_picks = 0;
    for (int seed = 1; seed <= n; seed++) {
        Choices choices{uint64_t(seed)};
        Code code = random_program(choices);
        RunOutcome fast = run_outcome(code, 8, false);
        RunOutcome plain = run_outcome(code, 8, true);
        total_picks += int64_t(plain.picks.size());
        ASSERT_EQ(fast.picks, plain.picks) << "seed " << seed;
        ASSERT_EQ(first_difference(fast.image, plain.image), -1) << "seed " << seed;
        ASSERT_EQ(fast.processes, plain.processes) << "seed " << seed;
        ASSERT_EQ(fast.table_end, plain.table_end) << "seed " << seed;
        ASSERT_EQ(fast.frames, plain.frames) << "seed " << seed;
    }
    // The programs really do run processes, many per frame.
    EXPECT_GT(total_picks, int64_t(n) * 8 * 3);
}

// The reference itself follows the rules on a case worked by hand: the
// generator's programs are checked against it, so it must be right.
TEST(Differential, ReferenceScanPicksHighestPriorityThenLowestSlot) {
    Code c;
    c.entry("main", 1, 0).op(OP_FRAME).op(OP_RET);
    load_machine(c);
    int32_t a = qor::id_start, b = a + qor::iloc_len, d = b + qor::iloc_len;
    qor::id_end = d;
    for (int32_t p : {b, d}) {
        qor::mem[p + qor::L_status] = qor::ST_ALIVE;
        qor::mem[p + qor::L_done_flag] = 0;
    }
    qor::mem[a + qor::L_priority] = 3;
    qor::mem[b + qor::L_priority] = 7;
    qor::mem[d + qor::L_priority] = 7;
    EXPECT_EQ(qor::pick_by_scan(), b);
    qor::mem[b + qor::L_done_flag] = 1;
    EXPECT_EQ(qor::pick_by_scan(), d);
    qor::mem[d + qor::L_status] = qor::ST_FROZEN;
    EXPECT_EQ(qor::pick_by_scan(), a);
    qor::mem[a + qor::L_status] = qor::ST_KILLED;
    EXPECT_EQ(qor::pick_by_scan(), 0);
}

}  // namespace
