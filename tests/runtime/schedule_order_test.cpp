// The order in which one frame runs its processes when the frame itself
// changes who is ready: processes created, woken or killed by others, and
// priorities, statuses and done flags the game writes as plain memory
// words while the frame runs. The pick must see every such change at the
// moment it chooses, exactly as a fresh scan of the records would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/image_layout.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "runtime/opcodes.h"
#include "runtime/ready_queue.h"
#include "runtime/scheduler.h"
#include "tests/runtime/machine.h"

using namespace qor;
using namespace qortest;

namespace {

constexpr int32_t LOGN = 1598;
constexpr int32_t ONCE = 1599;  // set by actors that act a single time
constexpr int32_t LOG = 1600;   // up to 1679
constexpr int32_t IDS = 1680;   // IDS + tag: the id of the process with that tag

constexpr int32_t S_KILL = 0, S_WAKEUP = 1, S_SLEEP = 2;
constexpr int32_t BI_SIGNAL = 0;

Code& log_value(Code& c, int32_t v) {
    c.op(OP_PUSHG, {LOGN}).op(OP_ADDI, {LOG}).op(OP_PUSH, {v}).op(OP_ASSIGNPOP);
    return c.op(OP_PUSH, {LOGN}).op(OP_INCPRE).op(OP_POP);
}

// Writes `v` into word `offset` of the record of the process tagged `tag`.
Code& write_record(Code& c, int32_t tag, int32_t offset, int32_t v) {
    return c.op(OP_PUSHG, {IDS + tag}).op(OP_ADDI, {offset}).op(OP_PUSH, {v}).op(OP_ASSIGNPOP);
}

Code& signal(Code& c, int32_t tag, int32_t s) {
    return c.op(OP_PUSHG, {IDS + tag}).op(OP_PUSH, {s}).op(OP_CALLB, {BI_SIGNAL}).op(OP_POP);
}

// Start of a process: records its id, takes its priority.
Code& begin_process(Code& c, int32_t tag, int32_t priority) {
    c.entry("p" + std::to_string(tag), tag, 0);
    c.op(OP_PUSH, {IDS + tag}).op(OP_PUSHID).op(OP_ASSIGNPOP);
    return c.op(OP_PUSHLADDR, {L_priority}).op(OP_PUSH, {priority}).op(OP_ASSIGNPOP);
}

// A process that logs its tag once a frame for ever.
void plain_process(Code& c, int32_t tag, int32_t priority) {
    begin_process(c, tag, priority);
    std::string loop = "loop" + std::to_string(tag);
    c.label(loop);
    log_value(c, tag);
    c.op(OP_FRAME).op_to(OP_JMP, loop);
}

// A process that logs its tag, then runs `act` at every run after its first.
template <typename Act>
void actor_process(Code& c, int32_t tag, int32_t priority, Act act) {
    begin_process(c, tag, priority);
    std::string loop = "loop" + std::to_string(tag);
    log_value(c, tag);
    c.op(OP_FRAME).label(loop);
    log_value(c, tag);
    act(c);
    c.op(OP_FRAME).op_to(OP_JMP, loop);
}

// Main: priority -50 (it runs last), creates the processes tagged `tags`
// in that order (slots in that order too), then logs 1 every frame.
void main_process(Code& c, std::initializer_list<int32_t> tags) {
    c.entry("main", 1, 0).op(OP_PUSHLADDR, {L_priority}).op(OP_PUSH, {-50}).op(OP_ASSIGNPOP);
    for (int32_t t : tags) c.op_to(OP_CALLP, "p" + std::to_string(t)).op(OP_POP);
    c.label("main_loop");
    log_value(c, 1);
    c.op(OP_FRAME).op_to(OP_JMP, "main_loop");
}

using Order = std::vector<int32_t>;

// Every case runs with the frame cycle's pick and with the plain scan of
// every record it must agree with.
class MidFrameOrder : public ::testing::TestWithParam<bool> {
   protected:
    void SetUp() override { ready_reference_pick = GetParam(); }
    void TearDown() override { ready_reference_pick = false; }
};
INSTANTIATE_TEST_SUITE_P(Picks, MidFrameOrder, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Scan" : "Queue"; });

// Runs `frames` frames one at a time; the log of each.
std::vector<Order> run_logged(int frames) {
    std::vector<Order> out;
    for (int f = 0; f < frames; f++) {
        int32_t before = mem[LOGN];
        run_frames(1);
        out.emplace_back(mem + LOG + before, mem + LOG + mem[LOGN]);
    }
    return out;
}

// Main, the plain processes 3, 4 and 5 (priorities 5, `priority4` and 1)
// and the actor 2 (priority 10), which runs `act` from its second run on:
// the log of `frames` frames.
template <typename Act>
std::vector<Order> run_actor_among_three(int32_t priority4, Act act, int frames) {
    Code c;
    main_process(c, {3, 4, 5, 2});
    plain_process(c, 3, 5);
    plain_process(c, 4, priority4);
    plain_process(c, 5, 1);
    actor_process(c, 2, 10, act);
    load_machine(c);
    return run_logged(frames);
}

TEST_P(MidFrameOrder, PrioritiesWrittenByAnotherProcessCountAtOnce) {
    struct Case {
        const char* what;
        void (*act)(Code&);
        Order frame2;
    } cases[] = {
        // 3, 4, 5 have priorities 5, 5, 1; the actor 2 (priority 10) runs first.
        {"raised above the rest", [](Code& c) { write_record(c, 5, L_priority, 7); }, {2, 5, 3, 4, 1}},
        {"lowered below the rest", [](Code& c) { write_record(c, 3, L_priority, 0); }, {2, 4, 5, 3, 1}},
        {"lowered to a tie with a higher slot", [](Code& c) { write_record(c, 3, L_priority, 1); }, {2, 4, 3, 5, 1}},
        {"negative, below main", [](Code& c) { write_record(c, 3, L_priority, -60); }, {2, 4, 5, 1, 3}},
        {"largest word", [](Code& c) { write_record(c, 5, L_priority, 0x7FFFFFFF); }, {2, 5, 3, 4, 1}},
        {"through the byte view",
         [](Code& c) {
             // Byte 0 of the priority word of 5: 9 (the word was 1).
             c.op(OP_PUSHG, {IDS + 5}).op(OP_ADDI, {L_priority}).op(OP_PUSH, {0}).op(OP_PUSH, {9});
             c.op(OP_BASSIGN).op(OP_POP);
         },
         {2, 5, 3, 4, 1}},
        {"through the 16-bit view",
         [](Code& c) {
             c.op(OP_PUSHG, {IDS + 4}).op(OP_ADDI, {L_priority}).op(OP_PUSH, {1}).op(OP_PUSH, {1});
             c.op(OP_WASSIGN).op(OP_POP);  // high half 1: 65541
         },
         {2, 4, 3, 5, 1}},
        {"by an add-assign",
         [](Code& c) {
             c.op(OP_PUSHG, {IDS + 5}).op(OP_ADDI, {L_priority}).op(OP_PUSH, {20}).op(OP_ADDSET).op(OP_POP);
         },
         {2, 5, 3, 4, 1}},
        {"of a process that already ran", [](Code& c) { write_record(c, 2, L_priority, -100); }, {2, 3, 4, 5, 1}},
        // A one-character text copied onto the word: 'a' and its end byte
        // make the priority 97.
        {"by a string copy",
         [](Code& c) { c.op(OP_PUSHG, {IDS + 5}).op(OP_ADDI, {L_priority}).op(OP_PUSH, {'a'}).op(OP_SCOPY).op(OP_POP); },
         {2, 5, 3, 4, 1}},
    };
    for (const Case& k : cases) {
        std::vector<Order> log = run_actor_among_three(5, k.act, 3);
        EXPECT_EQ(log[1], k.frame2) << k.what;
    }
}

TEST_P(MidFrameOrder, OwnPriorityChangeTakesEffectWhenTheProcessRunsAgain) {
    // 2 lowers its own priority and yields with FRAMEP 50: it is not done,
    // so it runs again in the same frame, now after 3; then it raises it
    // back for the next frame.
    Code c;
    main_process(c, {3, 2});
    plain_process(c, 3, 5);
    begin_process(c, 2, 10);
    c.label("loop2");
    log_value(c, 2);
    c.op(OP_PUSHLADDR, {L_priority}).op(OP_PUSH, {4}).op(OP_ASSIGNPOP);
    c.op(OP_PUSH, {50}).op(OP_FRAMEP);
    log_value(c, 20);
    c.op(OP_PUSHLADDR, {L_priority}).op(OP_PUSH, {10}).op(OP_ASSIGNPOP);
    c.op(OP_PUSH, {50}).op(OP_FRAMEP).op_to(OP_JMP, "loop2");
    load_machine(c);
    std::vector<Order> log = run_logged(3);
    // Frame 2: 2 (priority 10 → 4), 3 (5), 2 again (4 → 10), main.
    EXPECT_EQ(log[1], (Order{2, 3, 20, 1}));
}

TEST_P(MidFrameOrder, WritesThroughARewrittenLinkReachThePick) {
    // From frame 2 on, 2 points its own youngest-child link at the word
    // two below the priority of 5, then calls 6: linking the new record as
    // the youngest child writes its id (a large number) through that link
    // into 5's priority, so 5 runs next, before 3 and 4 (priority 5).
    Code c;
    main_process(c, {3, 4, 5, 2});
    plain_process(c, 3, 5);
    plain_process(c, 4, 5);
    plain_process(c, 5, 1);
    plain_process(c, 6, 0);
    actor_process(c, 2, 10, [](Code& a) {
        a.op(OP_PUSHLADDR, {L_child_id}).op(OP_PUSHG, {IDS + 5});
        a.op(OP_ADDI, {L_priority - L_younger_sibling}).op(OP_ASSIGNPOP);
        a.op_to(OP_CALLP, "p6").op(OP_POP);
    });
    load_machine(c);
    std::vector<Order> log = run_logged(3);
    EXPECT_EQ(log[1], (Order{2, 6, 5, 3, 4, 1}));
}

TEST_P(MidFrameOrder, StatusesAndDoneFlagsWrittenMidFrame) {
    struct Case {
        const char* what;
        void (*act)(Code&);
        Order frame2, frame3;
    } cases[] = {
        {"killed by a signal", [](Code& c) { signal(c, 4, S_KILL); }, {2, 3, 5, 1}, {2, 3, 5, 1}},
        {"killed by a plain write", [](Code& c) { write_record(c, 4, L_status, ST_KILLED); }, {2, 3, 5, 1},
         {2, 3, 5, 1}},
        {"put to sleep", [](Code& c) { signal(c, 3, S_SLEEP); }, {2, 4, 5, 1}, {2, 4, 5, 1}},
        {"marked done by a plain write", [](Code& c) { write_record(c, 5, L_done_flag, 1); }, {2, 3, 4, 1},
         {2, 3, 4, 1}},
        {"frozen by a plain write", [](Code& c) { write_record(c, 3, L_status, ST_FROZEN); }, {2, 4, 5, 1},
         {2, 4, 5, 1}},
    };
    for (const Case& k : cases) {
        std::vector<Order> log = run_actor_among_three(3, k.act, 4);
        EXPECT_EQ(log[1], k.frame2) << k.what;
        EXPECT_EQ(log[2], k.frame3) << k.what;
    }
}

TEST_P(MidFrameOrder, WokenProcessRunsLaterInTheSameFrame) {
    // 4 (priority 3) puts itself to sleep at its first run. 2 (priority 10)
    // wakes it from frame 3 on: 4 then runs in that frame, after 3 (5).
    // The wake-up through a plain status write behaves the same way.
    for (bool by_signal : {true, false}) {
        Code c;
        main_process(c, {3, 4, 2});
        plain_process(c, 3, 5);
        begin_process(c, 4, 3);
        c.op(OP_PUSHID).op(OP_PUSH, {S_SLEEP}).op(OP_CALLB, {BI_SIGNAL}).op(OP_POP);
        c.label("loop4");
        c.op(OP_FRAME);
        log_value(c, 4);
        c.op_to(OP_JMP, "loop4");
        actor_process(c, 2, 10, [by_signal](Code& c) {
            c.op(OP_PUSHG, {ONCE}).op_to(OP_JF, "first");
            if (by_signal)
                signal(c, 4, S_WAKEUP);
            else
                write_record(c, 4, L_status, ST_ALIVE);
            c.label("first").op(OP_PUSH, {ONCE}).op(OP_PUSH, {1}).op(OP_ASSIGNPOP);
        });
        load_machine(c);
        std::vector<Order> log = run_logged(4);
        EXPECT_EQ(log[1], (Order{2, 3, 1})) << by_signal;
        EXPECT_EQ(log[2], (Order{2, 3, 4, 1})) << by_signal;
        EXPECT_EQ(log[3], (Order{2, 3, 4, 1})) << by_signal;
    }
}

TEST_P(MidFrameOrder, CallerWokenByItsFunctionRunsInPriorityOrder) {
    // 6 calls the function 7 (priority 8), which yields twice and returns
    // in frame 2. 6 sleeps until then; when 7 returns, 6 is ready again and
    // takes its place by its priority: before 3 (priority 5) at 9, after
    // it at 4.
    for (int32_t priority : {9, 4}) {
        Code c;
        main_process(c, {3, 6});
        plain_process(c, 3, 5);
        begin_process(c, 6, priority);
        log_value(c, 6);
        c.op_to(OP_CALLP, "f7").op(OP_POP);
        log_value(c, 60);
        c.label("loop6").op(OP_FRAME);
        log_value(c, 6);
        c.op_to(OP_JMP, "loop6");
        c.entry("f7", 7, 0, true).op(OP_PUSHLADDR, {L_priority}).op(OP_PUSH, {8}).op(OP_ASSIGNPOP);
        log_value(c, 7);
        c.op(OP_FRAME);
        log_value(c, 70);
        c.op(OP_FRAME);
        log_value(c, 71);
        c.op(OP_PUSH, {0}).op(OP_RETV);
        load_machine(c);
        std::vector<Order> log = run_logged(3);
        // Frame 1: 7's first yield returns to main inside 6's call; 7 is
        // not done and runs again after main.
        EXPECT_EQ(log[0], (Order{3, 6, 7, 1, 70})) << priority;
        if (priority == 9) {
            EXPECT_EQ(log[1], (Order{71, 60, 3, 1}));
            EXPECT_EQ(log[2], (Order{6, 3, 1}));
        } else {
            EXPECT_EQ(log[1], (Order{71, 3, 60, 1}));
            EXPECT_EQ(log[2], (Order{3, 6, 1}));
        }
    }
}

TEST_P(MidFrameOrder, CloneCreatedMidFrameTakesItsPlaceBySlot) {
    // 9 (priority 20) ends first thing in frame 2, freeing the slot
    // between 3 and 5. Then 2 (priority 10) drops to 5 and clones itself
    // once: the clone gets the freed slot and, at priority 5, runs after 3
    // and before 5, while 2 itself is done.
    Code c;
    main_process(c, {3, 9, 5, 2});
    plain_process(c, 3, 5);
    begin_process(c, 9, 20);
    log_value(c, 9);
    c.op(OP_FRAME).op(OP_RET);
    plain_process(c, 5, 5);
    actor_process(c, 2, 10, [](Code& c) {
        c.op(OP_PUSHG, {ONCE}).op_to(OP_JF, "clone");
        c.op_to(OP_JMP, "cloned");
        c.label("clone").op(OP_PUSH, {ONCE}).op(OP_PUSH, {1}).op(OP_ASSIGNPOP);
        c.op(OP_PUSHLADDR, {L_priority}).op(OP_PUSH, {5}).op(OP_ASSIGNPOP);
        c.op_to(OP_CLONE, "cloned");
        // The clone goes on here, the parent at `cloned`.
        c.label("child_loop");
        log_value(c, 8);
        c.op(OP_FRAME).op_to(OP_JMP, "child_loop");
        c.label("cloned");
    });
    load_machine(c);
    std::vector<Order> log = run_logged(3);
    EXPECT_EQ(log[0], (Order{3, 9, 5, 2, 1}));
    EXPECT_EQ(log[1], (Order{2, 3, 8, 5, 1}));
    // Frame 3: every process has priority 5 but main; by slot.
    EXPECT_EQ(log[2], (Order{3, 8, 5, 2, 1}));
}

// A new process takes the first free record however that record was
// freed, even after the search has moved past it. In frame 2 the actor 2
// clones itself once (the clone, 8, takes the record freed by 9's end in
// frame 1), then frees the record of 3 in the way of the case and clones
// again: the second clone, 7, must take 3's record, below 8's.
TEST_P(MidFrameOrder, NewProcessesTakeTheFirstFreeRecordHoweverItWasFreed) {
    struct Case {
        const char* what;
        void (*free3)(Code&);
    } cases[] = {
        {"status written 0", [](Code& c) { write_record(c, 3, L_status, ST_FREE); }},
        {"status byte written 0",
         [](Code& c) {
             c.op(OP_PUSHG, {IDS + 3}).op(OP_ADDI, {L_status}).op(OP_PUSH, {0}).op(OP_PUSH, {0});
             c.op(OP_BASSIGN).op(OP_POP);
         }},
        // An empty text copied onto the status word: its end byte clears
        // the status (2).
        {"status overwritten by a string copy",
         [](Code& c) { c.op(OP_PUSHG, {IDS + 3}).op(OP_ADDI, {L_status}).op(OP_PUSH, {0}).op(OP_SCOPY).op(OP_POP); }},
    };
    for (const Case& k : cases) {
        Code c;
        main_process(c, {3, 9, 5, 2});
        plain_process(c, 3, 5);
        begin_process(c, 9, 20);
        c.op(OP_FRAME).op(OP_RET);
        plain_process(c, 5, 5);
        begin_process(c, 2, 10);
        c.op(OP_FRAME);
        c.op_to(OP_CLONE, "second");
        c.op(OP_PUSH, {IDS + 8}).op(OP_PUSHID).op(OP_ASSIGNPOP).op_to(OP_JMP, "rest");
        c.label("second");
        k.free3(c);
        c.op_to(OP_CLONE, "rest");
        c.op(OP_PUSH, {IDS + 7}).op(OP_PUSHID).op(OP_ASSIGNPOP);
        c.label("rest").op(OP_FRAME).op_to(OP_JMP, "rest");
        load_machine(c);
        run_frames(2);
        EXPECT_EQ(mem[IDS + 8], mem[IDS + 9]) << k.what;
        EXPECT_EQ(mem[IDS + 7], mem[IDS + 3]) << k.what;
    }
}

TEST_P(MidFrameOrder, ProcessCalledMidFrameRunsNestedAndThenWaits) {
    // In frame 2, 2 (priority 10) calls a new process 11 (priority 20):
    // it runs at once inside 2's turn and is done for that frame; from
    // frame 3 on it runs first.
    Code c;
    main_process(c, {3, 2});
    plain_process(c, 3, 5);
    actor_process(c, 2, 10, [](Code& c) {
        c.op(OP_PUSHG, {ONCE}).op_to(OP_JF, "call");
        c.op_to(OP_JMP, "called");
        c.label("call").op(OP_PUSH, {ONCE}).op(OP_PUSH, {1}).op(OP_ASSIGNPOP);
        c.op_to(OP_CALLP, "p11").op(OP_POP);
        c.label("called");
    });
    plain_process(c, 11, 20);
    load_machine(c);
    std::vector<Order> log = run_logged(3);
    EXPECT_EQ(log[1], (Order{2, 11, 3, 1}));
    EXPECT_EQ(log[2], (Order{11, 2, 3, 1}));
}

}  // namespace

namespace {

TEST_P(MidFrameOrder, ARecordPastTheTableEndNeverRuns) {
    // 4 ends in the first frame: its record lies past the end of the table
    // from then on. 2 (priority 10) makes that record look ready, at the
    // highest priority, with plain writes: only records up to the table's
    // end run, so nothing changes.
    Code c;
    main_process(c, {3, 2, 4});
    plain_process(c, 3, 5);
    actor_process(c, 2, 10, [](Code& c) {
        write_record(c, 4, L_status, ST_ALIVE);
        write_record(c, 4, L_done_flag, 0);
        write_record(c, 4, L_priority, 50);
    });
    begin_process(c, 4, 1);
    log_value(c, 4);
    c.op(OP_RET);
    load_machine(c);
    std::vector<Order> log = run_logged(3);
    EXPECT_EQ(log[0], (Order{3, 2, 4, 1}));
    EXPECT_EQ(log[1], (Order{2, 3, 1}));
    EXPECT_EQ(log[2], (Order{2, 3, 1}));
    EXPECT_EQ(id_end, id_start + 2 * iloc_len);
}

}  // namespace

// The pick finds a record's slot by multiplying instead of dividing. For
// every record size (odd, even, powers of two) the slot must be the
// quotient exactly when the record starts a slot, and out of range for
// every other word, below the first slot and past the last.
TEST(ReadySlots, MultiplyFindsExactlyTheSlotStarts) {
    for (int64_t words : {1, 2, 3, 39, 40, 42, 64, 77, 96, 1000}) {
        ReadyPending q;
        q.first = 1601;
        q.slots = 500;
        ready_set_divisor(q, words);
        for (int64_t p = q.first - 3 * words; p < q.first + (q.slots + 3) * words; p++) {
            int64_t r = p - q.first;
            bool starts = r >= 0 && r % words == 0 && r / words < q.slots;
            uint64_t k = slot_of_record(q, int32_t(p));
            ASSERT_EQ(k < uint64_t(q.slots), starts) << "words " << words << ", record " << p;
            if (starts) {
                ASSERT_EQ(int64_t(k), r / words) << "words " << words;
            }
        }
        for (int32_t p : {INT32_MIN, INT32_MIN + 1, -1, 0, INT32_MAX, INT32_MAX - 1})
            EXPECT_GE(slot_of_record(q, p), uint64_t(q.slots)) << "words " << words << ", record " << p;
    }
}
