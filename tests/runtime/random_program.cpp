#include "tests/runtime/random_program.h"

#include <string>

#include "runtime/image_layout.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "runtime/opcodes.h"
#include "runtime/ready_queue.h"
#include "runtime/scheduler.h"

namespace qor {
void nucleo_exec_plain();  // tests/runtime/interpreter_plain.cpp
}

namespace qortest {

using namespace qor;

uint32_t Choices::below(uint32_t n) {
    if (n <= 1) return 0;
    uint32_t v;
    if (data_) {
        v = 0;
        for (int i = 0; i < 2 && used_ < size_; i++) v = (v << 8) | data_[used_++];
    } else {
        // splitmix64
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        v = uint32_t((z ^ (z >> 31)) >> 16);
    }
    return v % n;
}

namespace {

constexpr int32_t G = 1600;        // 16 data globals
constexpr int32_t CREATED = 1616;  // processes created by the program
constexpr int32_t IDS = 1620;      // 16 process ids, written by the processes
constexpr int32_t TEXT = 1640;     // a short text
constexpr int32_t LOCALS = 40;     // the four private locals: 40..43
constexpr int32_t CREATE_LIMIT = 40;
constexpr int TYPES = 4, FUNCTIONS = 3;
constexpr int32_t BI_SIGNAL = 0;
constexpr int32_t BI_RAND = 21;  // a built-in that cannot change who runs next

struct Gen {
    Choices& ch;
    Code c;
    int labels = 0;
    int params[FUNCTIONS] = {};  // parameters each function takes (1 to 3)
    bool in_main = false;        // generating main's own body

    std::string fresh() { return "L" + std::to_string(labels++); }
    int32_t global() { return G + int32_t(ch.below(16)); }
    int32_t small() { return int32_t(ch.below(41)) - 20; }
    int32_t value() {
        switch (ch.below(4)) {
            case 0: return small();
            case 1: return int32_t(ch.below(1u << 16) << 16 | ch.below(1u << 16));
            case 2: return int32_t(0x80000000u) + int32_t(ch.below(3));
            default: return int32_t(ch.below(256));
        }
    }
    int32_t nonzero() {
        int32_t v = value();
        return v == 0 ? 7 : v;
    }
    // Pushes one operand: a constant, a global or a local.
    void operand() {
        switch (ch.below(3)) {
            case 0: c.op(OP_PUSH, {value()}); break;
            case 1: c.op(OP_PUSHG, {global()}); break;
            default: c.op(OP_PUSHL, {LOCALS + int32_t(ch.below(4))}); break;
        }
    }
    // Jumps to `skip` when the id in IDS + s is 0 (not written yet).
    int32_t id_slot(const std::string& skip) {
        int32_t s = IDS + int32_t(ch.below(16));
        c.op(OP_PUSHG, {s}).op_to(OP_JF, skip);
        return s;
    }

    void arithmetic() {
        static const int ops[] = {OP_ADD, OP_SUB, OP_MUL, OP_AND, OP_OR, OP_XOR, OP_SHL, OP_SHR,
                                  OP_EQ,  OP_NE,  OP_LT,  OP_GT,  OP_LE, OP_GE};
        if (ch.one_in(2))
            c.op(OP_PUSH, {global()});
        else
            c.op(OP_PUSHLADDR, {LOCALS + int32_t(ch.below(4))});
        operand();
        switch (ch.below(4)) {
            case 0: c.op(OP_PUSH, {nonzero()}).op(ch.one_in(2) ? OP_QUOT : OP_REM); break;
            case 1: c.op(OP_QUOTI, {nonzero()}); break;
            case 2: c.op(OP_ADDI, {value()}); break;
            default: operand(); c.op(ops[ch.below(sizeof ops / sizeof ops[0])]); break;
        }
        c.op(OP_ASSIGNPOP);
    }
    void update() {
        static const int ops[] = {OP_ADDSET, OP_SUBSET, OP_MULSET, OP_ANDSET, OP_ORSET,
                                  OP_XORSET, OP_SHRSET, OP_SHLSET, OP_QUOTSET, OP_REMSET};
        static const int steps[] = {OP_INCPRE, OP_DECPRE, OP_INCPOST, OP_DECPOST};
        c.op(OP_PUSH, {global()});
        if (ch.one_in(3)) {
            c.op(steps[ch.below(4)]);
        } else {
            int op = ops[ch.below(sizeof ops / sizeof ops[0])];
            c.op(OP_PUSH, {op == OP_QUOTSET || op == OP_REMSET ? nonzero() : value()}).op(op);
        }
        c.op(OP_POP);
    }
    void views() {
        bool bytes = ch.one_in(2);
        int32_t units = bytes ? 4 : 2;
        switch (ch.below(3)) {
            case 0:  // store into a unit of a global
                c.op(OP_PUSH, {global()}).op(OP_PUSH, {int32_t(ch.below(units))}).op(OP_PUSH, {value()});
                c.op(bytes ? OP_BASSIGN : OP_WASSIGN).op(OP_POP);
                break;
            case 1: {  // a unit step or update
                static const int b[] = {OP_BINCPRE, OP_BDECPOST, OP_BADDSET, OP_BXORSET, OP_BSHLSET};
                static const int w[] = {OP_WINCPRE, OP_WDECPOST, OP_WADDSET, OP_WXORSET, OP_WSHLSET};
                int k = int(ch.below(5));
                c.op(OP_PUSH, {global()}).op(OP_PUSH, {int32_t(ch.below(units))});
                if (k >= 2) c.op(OP_PUSH, {value()});
                c.op(bytes ? b[k] : w[k]).op(OP_POP);
                break;
            }
            default:  // load a unit into a global
                c.op(OP_PUSH, {global()}).op(OP_PUSH, {G}).op(OP_PUSH, {int32_t(ch.below(16 * units))});
                c.op(bytes ? OP_BLOAD : OP_WLOAD).op(OP_ASSIGNPOP);
                break;
        }
    }
    void indexing() {
        // global[k] = G[(global & 15)]
        c.op(OP_PUSH, {global()}).op(OP_PUSH, {G}).op(OP_PUSHG, {global()}).op(OP_PUSH, {15}).op(OP_AND);
        c.op(OP_INDEX).op(OP_ASSIGNPOP);
    }
    void text() {
        c.op(OP_PUSH, {TEXT}).op(OP_PUSH, {int32_t('a' + ch.below(26))}).op(OP_SCOPY).op(OP_POP);
        if (ch.one_in(2)) {
            c.op(OP_PUSH, {global()}).op(OP_PUSH, {TEXT}).op(OP_PUSH, {int32_t('0' + ch.below(10))});
            c.op(OP_SADD).op(OP_SLEN).op(OP_ASSIGNPOP);
        }
    }
    // Another process's priority, status or done flag, as a plain word.
    void poke_record() {
        std::string skip = fresh();
        int32_t s = id_slot(skip);
        switch (ch.below(7)) {
            case 0:
            case 1:
                c.op(OP_PUSHG, {s}).op(OP_ADDI, {L_priority}).op(OP_PUSH, {small() / 4}).op(OP_ASSIGNPOP);
                break;
            case 5:  // a one-character text over the priority: 'a' .. 'h'
                c.op(OP_PUSHG, {s}).op(OP_ADDI, {L_priority}).op(OP_PUSH, {int32_t('a' + ch.below(8))});
                c.op(OP_SCOPY).op(OP_POP);
                break;
            case 6:
                // Freed behind the runtime's back, so that a clone may take
                // the record: only by main, when no other process is in the
                // middle of a run (freeing a record of the running chain
                // ends in a fault, the same on both machines, which would
                // end the check early).
                if (in_main && ch.one_in(4))
                    c.op(OP_PUSHG, {s}).op(OP_ADDI, {L_status}).op(OP_PUSH, {ST_FREE}).op(OP_ASSIGNPOP);
                break;
            case 2:  // raise it through the low byte
                c.op(OP_PUSHG, {s}).op(OP_ADDI, {L_priority}).op(OP_PUSH, {0}).op(OP_PUSH, {int32_t(ch.below(8))});
                c.op(OP_BASSIGN).op(OP_POP);
                break;
            case 3:  // done for this frame
                c.op(OP_PUSHG, {s}).op(OP_ADDI, {L_done_flag}).op(OP_PUSH, {1}).op(OP_ASSIGNPOP);
                break;
            default: {  // asleep or frozen becomes alive; alive may be frozen or killed
                std::string alive = fresh();
                c.op(OP_PUSHG, {s}).op(OP_ADDI, {L_status}).op(OP_LOAD).op(OP_PUSH, {ST_ASLEEP}).op(OP_GE);
                c.op_to(OP_JF, alive);
                c.op(OP_PUSHG, {s}).op(OP_ADDI, {L_status}).op(OP_PUSH, {ST_ALIVE}).op(OP_ASSIGNPOP);
                c.op_to(OP_JMP, skip).label(alive);
                c.op(OP_PUSHG, {s}).op(OP_ADDI, {L_status}).op(OP_LOAD).op(OP_PUSH, {ST_ALIVE}).op(OP_EQ);
                c.op_to(OP_JF, skip);
                c.op(OP_PUSHG, {s}).op(OP_ADDI, {L_status}).op(OP_PUSH, {ch.one_in(2) ? ST_FROZEN : ST_KILLED});
                c.op(OP_ASSIGNPOP);
                break;
            }
        }
        c.label(skip);
    }
    void own_priority() {
        c.op(OP_PUSHLADDR, {L_priority}).op(OP_PUSH, {small() / 4}).op(OP_ASSIGNPOP);
    }
    void random_number() {
        int32_t low = small();
        c.op(OP_PUSH, {global()}).op(OP_PUSH, {low}).op(OP_PUSH, {low + int32_t(ch.below(100))});
        c.op(OP_CALLB, {BI_RAND}).op(OP_ASSIGNPOP);
    }
    void signal() {
        static const int32_t signals[] = {0, 1, 2, 3, 100, 101, 102, 103};
        std::string skip = fresh();
        int32_t s = id_slot(skip);
        c.op(OP_PUSHG, {s}).op(OP_PUSH, {signals[ch.below(8)]}).op(OP_CALLB, {BI_SIGNAL}).op(OP_POP);
        c.label(skip);
    }
    // Creations are counted: a program makes at most CREATE_LIMIT.
    void guarded(const std::string& skip) {
        c.op(OP_PUSHG, {CREATED}).op(OP_PUSH, {CREATE_LIMIT}).op(OP_LT).op_to(OP_JF, skip);
        c.op(OP_PUSH, {CREATED}).op(OP_INCPRE).op(OP_POP);
    }
    void create() {
        std::string skip = fresh();
        guarded(skip);
        c.op_to(OP_CALLP, "p" + std::to_string(ch.below(TYPES))).op(OP_POP);
        c.label(skip);
    }
    void clone() {
        // Parent and clone both go on after the instruction.
        std::string skip = fresh();
        guarded(skip);
        c.op_to(OP_CLONE, skip);
        c.label(skip);
    }
    // Functions call only functions of a higher number: calls end.
    void call(int above) {
        if (above >= FUNCTIONS - 1) return;
        int f = above + 1 + int(ch.below(uint32_t(FUNCTIONS - 1 - above)));
        c.op(OP_PUSH, {global()});
        for (int k = 0; k < params[f]; k++) c.op(OP_PUSH, {value()});
        c.op_to(OP_CALLP, "f" + std::to_string(f)).op(OP_ASSIGNPOP);
    }
    // The sequences the interpreter runs fused: a local tested against a
    // constant, a local added to a word, a local (or the priority) stepped.
    void fused_shapes() {
        int32_t local = LOCALS + int32_t(ch.below(4));
        switch (ch.below(4)) {
            case 3:
                c.op(OP_PUSH, {global()}).op(OP_INCPRE).op(OP_POP);
                break;
            case 0: {
                std::string skip = fresh();
                c.op(OP_PUSHL, {local}).op(OP_PUSH, {small()}).op(OP_LT).op_to(OP_JF, skip);
                update();
                c.label(skip);
                break;
            }
            case 1:
                c.op(OP_PUSH, {global()}).op(OP_PUSHL, {local}).op(OP_ADDSET).op(OP_POP);
                break;
            default:
                c.op(OP_PUSHLADDR, {ch.one_in(4) ? int32_t(L_priority) : local}).op(OP_INCPRE).op(OP_POP);
                break;
        }
    }
    void yield_partly() {
        static const int32_t percents[] = {25, 50, 100, 200};
        c.op(OP_PUSH, {percents[ch.below(4)]}).op(OP_FRAMEP);
    }

    // A run of snippets; `function` is the function's number, or -1.
    void body(int function) {
        int n = 1 + int(ch.below(6));
        for (int i = 0; i < n; i++) {
            switch (ch.below(17)) {
                case 0: case 1: arithmetic(); break;
                case 2: update(); break;
                case 3: views(); break;
                case 4: indexing(); break;
                case 5: text(); break;
                case 6: case 7: poke_record(); break;
                case 8: own_priority(); break;
                case 9: signal(); break;
                case 10: if (function < 0) create(); else arithmetic(); break;
                case 11: if (function < 0) clone(); else update(); break;
                case 12: call(function); break;
                case 13: case 14: fused_shapes(); break;
                case 16: random_number(); break;
                default:
                    if (function < 0) yield_partly(); else update();
                    break;
            }
        }
    }

    void process(int t) {
        std::string name = "p" + std::to_string(t), loop = name + "_loop", end = name + "_end";
        c.entry(name, 2 + t, 0);
        // Private data: the first locals' starting values.
        if (ch.one_in(2)) {
            std::string data_end = fresh();
            c.op_to(OP_PRIVDATA, data_end);
            for (uint32_t k = 1 + ch.below(3); k > 0; k--) c.word(value());
            c.label(data_end);
        }
        c.op(OP_PUSH, {IDS + int32_t(ch.below(16))}).op(OP_PUSHID).op(OP_ASSIGNPOP);
        own_priority();
        c.label(loop);
        body(-1);
        // Some processes end when a global's low bits say so.
        if (ch.one_in(3)) c.op(OP_PUSHG, {global()}).op(OP_PUSH, {7}).op(OP_AND).op_to(OP_JF, end);
        if (ch.one_in(2))
            c.op(OP_FRAME);
        else
            yield_partly();
        c.op_to(OP_JMP, loop);
        c.label(end).op(OP_RET);
    }

    void function(int f) {
        // Its parameters in the first locals, taken in the entry's step.
        c.entry("f" + std::to_string(f), 10 + f, params[f], true);
        for (int k = 0; k < params[f]; k++) c.op(OP_PARAML, {LOCALS + k});
        own_priority();
        body(f);
        // A function that has yielded calls no further function: its
        // caller's stack bookkeeping then no longer matches (a fault, the
        // same on both machines), which would end the check early.
        if (ch.one_in(2)) c.op(OP_FRAME);
        c.op(OP_PUSHL, {LOCALS}).op(OP_PUSHG, {global()}).op(OP_ADD).op(OP_RETV);
    }

    void program() {
        for (int& p : params) p = 1 + int(ch.below(3));
        c.entry("main", 1, 0);
        own_priority();
        int initial = 1 + int(ch.below(6));
        for (int i = 0; i < initial; i++) c.op_to(OP_CALLP, "p" + std::to_string(ch.below(TYPES))).op(OP_POP);
        c.label("main_loop");
        in_main = true;
        body(-1);
        in_main = false;
        c.op(OP_FRAME).op_to(OP_JMP, "main_loop");
        for (int t = 0; t < TYPES; t++) process(t);
        for (int f = 0; f < FUNCTIONS; f++) function(f);
    }
};

}  // namespace

Code random_program(Choices& choices) {
    Gen g{choices, {}};
    g.program();
    return g.c;
}

RunOutcome run_outcome(const Code& code, int frames, bool reference, void (*loop)()) {
    ready_reference_pick = reference;
    nucleo_exec_run = reference ? nucleo_exec_plain : loop ? loop : nucleo_exec;
    // Saved-stack handles are numbered by the segment table, which
    // outlives a run: both runs start with an empty one.
    clear_stack_segments();
    load_machine(code);
    ready_log_picks(true);
    RunOutcome out;
    out.frames = run_frames(frames);
    out.image.assign(mem, mem + arena_first);
    out.picks = ready_picks();
    out.processes = procesos;
    out.table_end = id_end;
    ready_log_picks(false);
    ready_reference_pick = false;
    nucleo_exec_run = nucleo_exec;
    return out;
}

}  // namespace qortest
