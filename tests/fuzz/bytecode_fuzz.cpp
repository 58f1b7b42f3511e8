// Bytecode is outside input: whatever a program does, the interpreter,
// the scheduler and the built-ins it reaches must stop it with a fault or
// an error, never crash, never touch memory outside the game's and never
// run into undefined behaviour. This harness runs random programs: several
// processes (calls, clones, yields, returns, signals), up to 8 frames and
// a bounded number of instructions, so every run ends.
//
// Input: byte 0 holds flags (bit 0: the rest are raw image words; bit 1:
// the program ignores run-time errors). Otherwise the rest is a compact
// instruction stream: a byte picks one of the real instructions, then each
// operand word follows:
//   - code addresses (jumps, CALLP, CLONE, CASE, PRIVDATA): two bytes
//     naming one of the program's instructions;
//   - CALLB / CALLBD: one byte naming a built-in that works on memory,
//     processes, maths or strings (files, pictures and sound have their
//     own harnesses);
//   - others: one byte, a small number (-96..95), one of 16 telling words
//     (string variables, records, the ends of memory and of int32), or,
//     from 0xF0, four raw bytes.
// The run stops through the runtime's own way out (qor_exit), which the
// harness turns into a jump back here.
#include <setjmp.h>
#include <stdlib.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "library/maths.h"
#include "library/memory_builtins.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "runtime/opcodes.h"
#include "runtime/scheduler.h"
#include "runtime/startup.h"
#include "runtime/test_controls.h"

namespace {

using namespace qor;

constexpr int32_t TEMPLATE = 1700;
constexpr int32_t CODE = 2000;
constexpr int32_t PROCESS_AREA = 6001;  // odd, as start-up leaves it
constexpr int32_t PUBLIC = 40, PRIVATE = 4;
constexpr int32_t REC = (PUBLIC + PRIVATE + 1) & ~1;
constexpr int32_t MAX_PROCESSES = 32;
constexpr int32_t IMAGE = PROCESS_AREA + REC * (MAX_PROCESSES + 1) + 2;
constexpr int32_t STRING_A = 1601, STRING_B = 1620;  // capacities 31 and 15
constexpr int64_t BUDGET = 20000;                    // instructions per run
constexpr int FRAMES = 8;

jmp_buf back;

[[noreturn]] void jump_back(int) { longjmp(back, 1); }

// The built-ins a program may call: numbers of library/builtin_table.h.
constexpr uint8_t kBuiltins[] = {
    0,   9,   10,  11,  12,  13,  14,  21,  42,  49,  50,  56,  57,  58,  59,  60,  61,  62,
    65,  66,  67,  82,  83,  101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 112, 138, 139,
    141, 142, 143, 144, 145, 146, 147, 153, 154, 156, 157, 158,
};

std::vector<uint8_t> instructions;  // the real instruction codes

bool is_code_address(int op) {
    return op == OP_JMP || op == OP_JF || op == OP_CASE || op == OP_CASERANGE || op == OP_CALLP ||
           op == OP_CLONE || op == OP_PRIVDATA;
}

void write_header() {
    const int32_t header[HEADER_WORDS] = {0, CODE, TEMPLATE, MAX_PROCESSES, 0, PRIVATE, PUBLIC, 0, PROCESS_AREA, 0};
    std::memcpy(mem, header, sizeof header);
    mem[TEMPLATE + L_status] = ST_ALIVE;
    mem[TEMPLATE + L_scale] = 100;
    mem[TEMPLATE + L_box_x1] = -1;
    mem[STRING_A - 1] = int32_t(STRING_MARKER | 30u);
    mem[STRING_B - 1] = int32_t(STRING_MARKER | 14u);
    std::memcpy(memb + STRING_A * 4, "hello, world", 13);
}

bool set_up() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("QORVANE_CLOCK", "virtual", 1);
    read_test_controls();
    for (int c = 0; c < 256; c++)
        if (opcode_info(uint32_t(c)).name) instructions.push_back(uint8_t(c));
    if (!allocate_memory(IMAGE)) std::abort();
    iloc_len = REC;
    write_header();
    // Games print; the harness does not need to read it.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    qor_exit_handler = jump_back;
    if (setjmp(back) != 0) std::abort();  // start-up itself must not stop
    inicializacion();
    splashtime = 0;
    return true;
}

// Operand words of the compact form.
struct Reader {
    const uint8_t* p;
    const uint8_t* end;
    uint8_t byte() { return p < end ? *p++ : 0; }
    uint32_t raw() {
        uint32_t v = 0;
        for (int k = 0; k < 4; k++) v |= uint32_t(byte()) << (8 * k);
        return v;
    }
};

int32_t telling_word(int k) {
    const int32_t words[16] = {
        0,          1,          -1,          INT32_MAX,          INT32_MIN,
        STRING_A,   STRING_B,   TEMPLATE,    PROCESS_AREA,       PROCESS_AREA + REC,
        PROCESS_AREA + 2 * REC, IMAGE - 1,   int32_t(mem_limit) - 1, int32_t(mem_limit) - REC,
        FIRST_PROGRAM_WORD,     PILA_SIZE,
    };
    return words[k & 15];
}

// Decodes the compact form into image words from CODE on.
void place_compact(const uint8_t* data, size_t size) {
    struct Pending {
        size_t word;
        uint32_t target;
    };
    std::vector<int32_t> words;
    std::vector<int32_t> starts;  // address of each instruction
    std::vector<Pending> pending;
    Reader r{data, data + size};
    const size_t room = size_t(PROCESS_AREA - CODE);
    while (r.p < r.end && words.size() + 8 < room) {
        int op = instructions[r.byte() % instructions.size()];
        starts.push_back(CODE + int32_t(words.size()));
        words.push_back(op);
        for (int k = 0; k < opcode_info(uint32_t(op)).operands; k++) {
            if (is_code_address(op)) {
                uint32_t t = uint32_t(r.byte()) | uint32_t(r.byte()) << 8;
                pending.push_back({words.size(), t});
                words.push_back(0);
            } else if (op == OP_CALLB || op == OP_CALLBD) {
                words.push_back(kBuiltins[r.byte() % sizeof kBuiltins]);
            } else {
                uint8_t b = r.byte();
                if (b < 0xC0) words.push_back(int32_t(b) - 0x60);
                else if (b < 0xF0) words.push_back(telling_word(b));
                else words.push_back(int32_t(r.raw()));
            }
        }
    }
    for (const Pending& pd : pending) words[pd.word] = starts[pd.target % starts.size()];
    if (!words.empty()) std::memcpy(mem + CODE, words.data(), words.size() * 4);
}

// Raw words; CALLB operands are still led to the allowed built-ins.
void place_raw(const uint8_t* data, size_t size) {
    size_t n = size / 4;
    if (n > size_t(PROCESS_AREA - CODE)) n = size_t(PROCESS_AREA - CODE);
    std::memcpy(mem + CODE, data, n * 4);
    for (size_t i = 0; i + 1 < n; i++) {
        uint32_t op = uint32_t(mem[CODE + i]) & 0xFFu;
        if (op == OP_CALLB || op == OP_CALLBD)
            mem[CODE + i + 1] = kBuiltins[uint32_t(mem[CODE + i + 1]) % sizeof kBuiltins];
    }
}

// What start-up does for the process table, the tables the allowed
// built-ins use and the frame clock, on the freshly placed image.
void reset_machine() {
    iloc = TEMPLATE;
    iloc_pub_len = inicio_privadas = PUBLIC;
    id_init = PROCESS_AREA;
    id_start = id_init + REC;
    std::memcpy(mem + id_init, mem + iloc, size_t(PUBLIC) * 4);
    mem[id_init + L_self_id] = mem[id_init + L_search_cursor] = id_init;
    mem[id_init + L_child_id] = id_start;
    std::memcpy(mem + id_start, mem + iloc, size_t(PUBLIC) * 4);
    mem[id_start + L_self_id] = mem[id_start + L_search_cursor] = id_start;
    mem[id_start + L_resume_ip] = CODE;
    mem[id_start + L_parent_id] = id_init;
    id_end = id_max = id_start;
    procesos = 1;
    for (int k = 0; k < 4; k++) mem[nullstring[k] - 1] = int32_t(0xDAD00402u);
    clear_malloc_table();
    clear_stack_segments();
    nstring = 0;
    nomitidos = 0;
    v_function = 0;
    sp = 0;
    init_rnd(1);
    reset_clock();
    reset_pacing();
    frame_count = 0;
    instruction_budget = BUDGET;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = set_up();
    (void)ready;
    if (size == 0) return 0;
    std::memset(mem, 0, size_t(imem_max) * 4);
    write_header();
    if (data[0] & 1)
        place_raw(data + 1, size - 1);
    else
        place_compact(data + 1, size - 1);
    reset_machine();
    ignore_errors = (data[0] & 2) ? 1 : 0;

    if (setjmp(back) == 0) {
        for (int f = 0; f < FRAMES && procesos != 0; f++) mainloop();
        // Ended normally: the process table stayed inside its area.
        if (id_end < id_start || id_end > imem_max - iloc_len) std::abort();
    }
    return 0;
}
