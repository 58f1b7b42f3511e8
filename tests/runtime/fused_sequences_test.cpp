// The interpreter runs a few common instruction sequences in one step.
// Such a step must be indistinguishable from the single instructions:
// same memory, same values, the same fault at the same instruction, and
// code that rewrites itself is followed at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "runtime/image_layout.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "runtime/opcodes.h"
#include "runtime/scheduler.h"
#include "tests/runtime/machine.h"
#include "tests/runtime/random_program.h"

namespace qor {
void nucleo_exec_plain();  // tests/runtime/interpreter_plain.cpp
}

using namespace qor;
using namespace qortest;

namespace {

constexpr int32_t G = 1600;
constexpr int32_t LOCAL = 40;  // a private local

// Runs `code` for `frames` frames with the shipped interpreter and with
// the plain one; `patch` may change the loaded image first. Returns both
// images.
template <typename Patch>
std::pair<std::vector<int32_t>, std::vector<int32_t>> run_both(const Code& code, int frames, Patch patch) {
    std::vector<int32_t> out[2];
    for (int plain = 0; plain < 2; plain++) {
        clear_stack_segments();
        nucleo_exec_run = plain ? nucleo_exec_plain : nucleo_exec;
        load_machine(code);
        patch();
        run_frames(frames);
        out[plain].assign(mem, mem + arena_first);
        nucleo_exec_run = nucleo_exec;
    }
    return {out[0], out[1]};
}
auto no_patch = [] {};

TEST(FusedSequences, ResultsMatchTheSingleInstructions) {
    struct Case {
        const char* what;
        int32_t local, word;  // initial values of the local and of G
        std::vector<int32_t> expect;  // G, G+1, the local afterwards
    } cases[] = {
        {"below the limit", 3, 100, {100 + 3, 1, 4}},
        {"at the limit", 10, 7, {7, 0, 11}},
        {"wrapping sum", INT32_MIN, -1, {INT32_MAX, 1, INT32_MIN + 1}},
        {"wrapping step", INT32_MAX, 1, {1, 0, INT32_MIN}},
        {"negative local", -5, 0, {-5, 1, -4}},
    };
    for (const Case& k : cases) {
        Code c;
        c.entry("main", 1, 0);
        c.op(OP_PUSHLADDR, {LOCAL}).op(OP_PUSH, {k.local}).op(OP_ASSIGNPOP);
        c.op(OP_PUSH, {G}).op(OP_PUSH, {k.word}).op(OP_ASSIGNPOP);
        // if (local < 10) { G += local; G+1 = 1 }
        c.op(OP_PUSHL, {LOCAL}).op(OP_PUSH, {10}).op(OP_LT).op_to(OP_JF, "skip");
        c.op(OP_PUSH, {G}).op(OP_PUSHL, {LOCAL}).op(OP_ADDSET).op(OP_POP);
        c.op(OP_PUSH, {G + 1}).op(OP_INCPRE).op(OP_POP);
        c.label("skip");
        c.op(OP_PUSHLADDR, {LOCAL}).op(OP_INCPRE).op(OP_POP).op_to(OP_JMP, "end");
        c.label("end");
        c.op(OP_PUSH, {G + 2}).op(OP_PUSHL, {LOCAL}).op(OP_ASSIGNPOP).op(OP_RET);
        auto [fast, plain] = run_both(c, 1, no_patch);
        EXPECT_EQ(fast, plain) << k.what;
        EXPECT_EQ((std::vector<int32_t>{fast[G], fast[G + 1], fast[G + 2]}), k.expect) << k.what;
    }
}

TEST(FusedSequences, AStoreThatRewritesTheSequenceIsFollowed) {
    // The add-assign's target is the POP word that follows it: adding -28
    // turns POP into NOP, so the sum stays on the stack and lands in G.
    {
        Code c;
        c.entry("main", 1, 0).op(OP_PUSH, {G});
        c.op(OP_PUSHLADDR, {LOCAL}).op(OP_PUSH, {OP_NOP - OP_POP}).op(OP_ASSIGNPOP);
        c.op_to(OP_PUSH, "pop").op(OP_PUSHL, {LOCAL}).op(OP_ADDSET).label("pop").op(OP_POP);
        c.op(OP_ASSIGNPOP).op(OP_RET);
        auto [fast, plain] = run_both(c, 1, no_patch);
        EXPECT_EQ(fast, plain);
        EXPECT_EQ(fast[c.address("pop")], OP_NOP);
        EXPECT_EQ(fast[G], OP_NOP);
    }
    // The step's target is its own POP word (a local offset reaching into
    // the code): POP becomes FRAME, so the process yields there and logs
    // its second mark only in the next frame.
    {
        Code c;
        c.entry("main", 1, 0);
        c.label("step").op(OP_PUSHLADDR, {0}).op(OP_INCPRE).label("pop").op(OP_POP);
        c.op(OP_PUSH, {G}).op(OP_INCPRE).op(OP_POP).op(OP_FRAME).op(OP_PUSH, {G + 1}).op(OP_INCPRE).op(OP_POP);
        c.label("loop").op(OP_FRAME).op_to(OP_JMP, "loop");
        int32_t operand = c.address("step") + 1, pop = c.address("pop");
        auto [fast, plain] = run_both(c, 1, [&] { mem[operand] = pop - id_start; });
        EXPECT_EQ(fast, plain);
        EXPECT_EQ(fast[pop], OP_FRAME);
        EXPECT_EQ(fast[G], 0);  // the frame ended at the rewritten word
    }
}

// A function's entry takes its parameters in the same step as TYPE; NOP;
// PARAMS. Main calls f(1, 20, 30), which stores what it took in G..G+2
// and the record's parameter cursor in G+3 (1 is also the code of PUSH).
Code entry_with_parameters() {
    Code c;
    c.entry("main", 1, 0);
    c.op(OP_PUSH, {OP_PUSH}).op(OP_PUSH, {20}).op(OP_PUSH, {30}).op_to(OP_CALLP, "f");
    c.label("loop").op(OP_FRAME).op_to(OP_JMP, "loop");
    c.entry("f", 2, 3, true);
    c.label("p1").op(OP_PARAML, {LOCAL}).label("p2").op(OP_PARAML, {LOCAL + 1}).label("p3").op(OP_PARAML, {LOCAL + 2});
    for (int32_t i = 0; i < 3; i++) c.op(OP_PUSH, {G + i}).op(OP_PUSHL, {LOCAL + i}).op(OP_ASSIGNPOP);
    c.op(OP_PUSH, {G + 3}).op(OP_PUSHL, {L_param_cursor}).op(OP_ASSIGNPOP);
    return c.op(OP_PUSH, {0}).op(OP_RETV);
}

TEST(FusedSequences, AFunctionEntryTakesItsParametersLikeTheSingleSteps) {
    Code c = entry_with_parameters();
    // The called function's record: the first free one after main's.
    auto callee = [] { return id_start + iloc_len; };
    struct Case {
        const char* what;
        const char* operand;  // the PARAML whose operand is rewritten
        std::function<int32_t()> target;  // the word its store lands on
        std::vector<int32_t> expect;  // G..G+3 afterwards
    } cases[] = {
        {"plain", "p1", [&] { return callee() + LOCAL; }, {1, 20, 30, 4}},
        // The second parameter lands on the cursor word itself: the step
        // after it overwrites that word with the next position anyway.
        {"onto the cursor", "p2", [&] { return callee() + L_param_cursor; }, {1, 0, 30, 4}},
        // The first parameter lands on the next PARAML's opcode word, which
        // becomes PUSH: the single steps push its operand, and the last
        // PARAML takes the second parameter.
        {"onto the next instruction", "p1", [&] { return c.address("p2"); }, {0, 0, 20, 3}},
    };
    for (const Case& k : cases) {
        int32_t operand = c.address(k.operand) + 1;
        auto [fast, plain] = run_both(c, 1, [&] { mem[operand] = k.target() - callee(); });
        EXPECT_EQ(fast, plain) << k.what;
        EXPECT_EQ((std::vector<int32_t>{fast[G], fast[G + 1], fast[G + 2], fast[G + 3]}), k.expect) << k.what;
    }
}

struct FusedFault {
    const char* what;
    std::vector<int32_t> body;  // after the entry; faulting instruction at CODE + 4 + at
    int at;
    const char* message;
};

class FusedFaults : public ::testing::TestWithParam<FusedFault> {};

TEST_P(FusedFaults, StopAtTheInstructionThatFails) {
    const FusedFault& f = GetParam();
    Code c;
    c.entry("main", 1, 0);  // TYPE 1, PARAMS 0: four words
    for (int32_t w : f.body) c.word(w);
    c.op(OP_RET);
    std::string where = std::string(f.message) + ".*at word " + std::to_string(CODE + 4 + f.at) + "\\)";
    EXPECT_EXIT(
        {
            dup2(2, 1);
            load_machine(c);
            run_frames(1);
            std::exit(0);
        },
        ::testing::ExitedWithCode(26), where);
}

const FusedFault kFusedFaults[] = {
    {"local outside memory in the test", {OP_PUSHL, 0x7FFFFFF0, OP_PUSH, 5, OP_LT, OP_JF, CODE}, 0,
     "outside the program's memory \\(PUSHL"},
    {"jump outside memory from the test", {OP_PUSHL, LOCAL, OP_PUSH, -5, OP_LT, OP_JF, -7}, 5,
     "Jump to -7.*\\(JF"},
    {"word outside memory in the add", {OP_PUSH, -3, OP_PUSHL, LOCAL, OP_ADDSET, OP_POP}, 4,
     "Address -3 is outside.*\\(ADDSET"},
    {"local outside memory in the add", {OP_PUSH, G, OP_PUSHL, 0x7FFFFFF0, OP_ADDSET, OP_POP}, 2,
     "outside the program's memory \\(PUSHL"},
    {"local outside memory in the step", {OP_PUSHLADDR, 0x7FFFFFF0, OP_INCPRE, OP_POP}, 2,
     "outside the program's memory \\(INCPRE"},
    {"word outside memory in the step", {OP_PUSH, -3, OP_INCPRE, OP_POP}, 2, "Address -3 is outside.*\\(INCPRE"},
    {"jump outside memory after the step", {OP_PUSHLADDR, LOCAL, OP_INCPRE, OP_POP, OP_JMP, 0x7FFFFFFF}, 4,
     "Jump to 2147483647.*\\(JMP"},
};

std::string fused_fault_name(const ::testing::TestParamInfo<FusedFault>& info) {
    std::string n;
    for (const char* p = info.param.what; *p; p++) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Sequences, FusedFaults, ::testing::ValuesIn(kFusedFaults), fused_fault_name);

TEST(FusedSequences, AFullStackStopsAtThePushThatOverflows) {
    // Fill the stack to one below the top, then the test sequence: its
    // second push overflows, exactly as the single instructions do.
    Code c;
    c.entry("main", 1, 0);
    // One value more per round while G < PILA_SIZE - 4: the stack then
    // holds PILA_SIZE - 4 values, two more make it PILA_SIZE - 2.
    c.label("fill").op(OP_PUSHG, {G}).op(OP_PUSH, {PILA_SIZE - 4}).op(OP_LT).op_to(OP_JF, "full");
    c.op(OP_PUSH, {1}).op(OP_PUSH, {G}).op(OP_INCPRE).op(OP_POP).op_to(OP_JMP, "fill");
    c.label("full").op(OP_PUSH, {1}).op(OP_PUSH, {1});
    int32_t test = c.here();
    c.op(OP_PUSHL, {LOCAL}).op(OP_PUSH, {5}).op(OP_LT).op_to(OP_JF, "full").op(OP_RET);
    std::string where = "Stack overflow! \\(PUSH at word " + std::to_string(test + 2) + "\\)";
    EXPECT_EXIT(
        {
            dup2(2, 1);
            load_machine(c);
            run_frames(1);
            std::exit(0);
        },
        ::testing::ExitedWithCode(26), where);
}

}  // namespace
