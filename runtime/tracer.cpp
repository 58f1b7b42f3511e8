#include "runtime/tracer.h"

#include <cerrno>
#include <cstring>

#include "library/builtin_names.h"
#include "runtime/image_layout.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "runtime/opcodes.h"
#include "runtime/scheduler.h"
#include "runtime/source_map.h"
#include "runtime/type_names.h"

namespace qor {

namespace {

// Values of the stack top shown on an instruction line.
constexpr int SHOWN_VALUES = 4;
// A trace runs to millions of lines: written in large blocks.
constexpr size_t BUFFER_BYTES = 1 << 20;

constexpr int largest_argument_count() {
    int most = 0;
#define QOR_BI_MOST(n, ident, name, args) most = (args) > most ? (args) : most;
    QOR_BUILTINS(QOR_BI_MOST)
#undef QOR_BI_MOST
    return most;
}
constexpr int MAX_ARGUMENTS = largest_argument_count();

FILE* out = nullptr;
const char* out_path = "";
TraceFilter filter;
bool have_map = false;

// The line of a built-in call waits for the call to return: its result
// is known only then, and its arguments are gone by then.
struct PendingCall {
    bool waiting = false;
    int64_t frame = 0;
    int32_t process = 0, type = 0, at = 0;
    int number = 0, args = 0;
    int32_t values[MAX_ARGUMENTS > 0 ? MAX_ARGUMENTS : 1] = {};
    int32_t result_slot = 0;  // where `pila` holds the result afterwards
} pending;

// Words the fetch loop may read: the game's memory and the guard words
// after it (code running off the end reads those).
bool readable(int64_t w) { return w >= 0 && w < int64_t(mem_limit) + GUARD_WORDS; }

int32_t process_type(int32_t process, uint32_t code, int32_t at) {
    // TYPE is a block's first instruction: from it on the process is of
    // that type (a new record still holds the template's code).
    if ((code & 0xFFu) == OP_TYPE && readable(int64_t(at) + 1)) return mem[at + 1];
    return valid_word(int64_t(process) + L_type_code) ? mem[process + L_type_code] : 0;
}

void write_prefix(int64_t frame, int32_t process, int32_t type, int32_t at) {
    std::fprintf(out, "F%lld P%d ", static_cast<long long>(frame), process);
    const char* name = have_map ? type_name(type) : nullptr;
    if (name)
        std::fprintf(out, "%s @%d ", name, at);
    else
        std::fprintf(out, "%d @%d ", type, at);
    CodePlace place = have_map ? code_place(at) : CodePlace{};
    if (place.source)
        std::fprintf(out, "%s:%ld ", place.source, place.line);
    else
        std::fputs("- ", out);
}

void write_instruction(uint32_t word, int32_t at) {
    const OpcodeInfo& info = opcode_info(word);
    if (!info.name) {
        // Codes without an instruction run as one-word no-ops.
        std::fprintf(out, ".word %d", int32_t(word));
        return;
    }
    std::fputs(info.name, out);
    uint32_t code = word & 0xFFu;
    for (int k = 1; k <= info.operands; k++) {
        std::fputs(k == 1 ? " " : ", ", out);
        if (!readable(int64_t(at) + k)) {
            std::fputs("?", out);
            continue;
        }
        int32_t v = mem[at + k];
        const char* builtin = (code == OP_CALLB || code == OP_CALLBD) ? builtin_info(v).name : nullptr;
        if (builtin)
            std::fputs(builtin, out);
        else
            std::fprintf(out, "%d", v);
    }
}

void write_stack(int32_t depth) {
    std::fprintf(out, " ; [%d]", depth);
    int32_t first = depth - SHOWN_VALUES + 1;
    if (first > 1) {
        std::fputs(" ..", out);
    } else {
        first = 1;
    }
    for (int32_t i = first; i <= depth && i < PILA_SIZE; i++) std::fprintf(out, " %d", pila[i]);
    std::fputc('\n', out);
}

// The call line: "name(a, b) -> result".
void write_call(bool returned) {
    const PendingCall& c = pending;
    write_prefix(c.frame, c.process, c.type, c.at);
    std::fprintf(out, "%s(", builtin_info(c.number).name);
    for (int i = 0; i < c.args; i++) std::fprintf(out, i ? ", %d" : "%d", c.values[i]);
    if (returned)
        std::fprintf(out, ") -> %d\n", pila[c.result_slot]);
    else
        std::fputs(") -> no return\n", out);
}

// A built-in about to be called by the instruction at `at`: its arguments
// are the top `args` values of the stack.
void note_call(int64_t frame, int32_t process, int32_t type, int32_t at, int32_t depth) {
    if (!readable(int64_t(at) + 1)) return;
    // The dispatcher's own reading of the operand.
    int number = mem[at + 1] & 0xFF;
    const BuiltinInfo& info = builtin_info(number);
    if (!info.name) return;  // an unknown number: nothing is called
    if (info.args < 0) {
        // Entries without effect are not called and touch no value.
        write_prefix(frame, process, type, at);
        std::fprintf(out, "%s(?) -> -\n", info.name);
        return;
    }
    // A call the stack cannot hold faults before it is made; the fault
    // line names the instruction, which ends the trace.
    if (depth < info.args || (info.args == 0 && depth >= PILA_SIZE - 1)) return;
    pending.waiting = true;
    pending.frame = frame;
    pending.process = process;
    pending.type = type;
    pending.at = at;
    pending.number = number;
    pending.args = info.args;
    for (int i = 0; i < info.args; i++) pending.values[i] = pila[depth - info.args + 1 + i];
    pending.result_slot = depth - info.args + 1;
}

}  // namespace

void trace_begin(FILE* file, const char* path, const TraceFilter& f) {
    out = file;
    out_path = path;
    filter = f;
    pending = PendingCall{};
    have_map = source_map_present();
    read_type_names();
    // Full buffering in one large block; the exit funnel flushes it.
    std::setvbuf(out, nullptr, _IOFBF, BUFFER_BYTES);
}

void trace_step(int32_t at, int32_t depth, int32_t process) {
    if (pending.waiting) {
        pending.waiting = false;
        write_call(true);
    }
    if (at < filter.from || at > filter.to) return;
    uint32_t word = uint32_t(mem[at]);
    int32_t type = process_type(process, word, at);
    if (filter.type >= 0 && type != filter.type) return;
    write_prefix(frame_count, process, type, at);
    write_instruction(word, at);
    write_stack(depth);
    uint32_t code = word & 0xFFu;
    if (code == OP_CALLB || code == OP_CALLBD) note_call(frame_count, process, type, at, depth);
}

void finish_trace() {
    if (!out) return;
    if (pending.waiting) {
        pending.waiting = false;
        write_call(false);
    }
    FILE* f = out;
    out = nullptr;
    bool failed = std::ferror(f) != 0;
    errno = 0;
    if (std::fclose(f) != 0) failed = true;
    int why = errno;
    if (failed)
        std::fprintf(stderr, "qorvane: the trace file %s could not be written whole%s%s\n", out_path,
                     why ? ": " : "", why ? std::strerror(why) : "");
}

}  // namespace qor
