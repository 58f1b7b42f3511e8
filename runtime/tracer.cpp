#include "runtime/tracer.h"

#include <algorithm>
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
#define QOR_BI_MOST(n, ident, name, args, ...) most = (args) > most ? (args) : most;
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

// One line, put together by hand and written with one call: formatted
// printing would cost several times what the traced instruction does.
class Line {
   public:
    Line& text(const char* t) {
        size_t k = std::min(std::strlen(t), sizeof buf_ - n_);
        std::memcpy(buf_ + n_, t, k);
        n_ += k;
        return *this;
    }
    Line& ch(char c) {
        if (n_ < sizeof buf_) buf_[n_++] = c;
        return *this;
    }
    Line& number(int64_t v) {
        char digits[24];
        int k = 0;
        uint64_t u = v < 0 ? 0 - uint64_t(v) : uint64_t(v);
        do {
            digits[k++] = char('0' + u % 10);
            u /= 10;
        } while (u);
        if (v < 0) ch('-');
        while (k) ch(digits[--k]);
        return *this;
    }
    // Ends the line; a line too long for the buffer (absurd names) is cut.
    void write() {
        if (n_ == sizeof buf_) n_--;
        buf_[n_++] = '\n';
        std::fwrite(buf_, 1, n_, out);
    }

   private:
    char buf_[4096];
    size_t n_ = 0;
};

void prefix(Line& l, int64_t frame, int32_t process, int32_t type, int32_t at) {
    l.ch('F').number(frame).text(" P").number(process).ch(' ');
    if (const char* name = have_map ? type_name(type) : nullptr)
        l.text(name);
    else
        l.number(type);
    l.text(" @").number(at).ch(' ');
    CodePlace place = have_map ? code_place(at) : CodePlace{};
    if (place.source)
        l.text(place.source).ch(':').number(place.line).ch(' ');
    else
        l.text("- ");
}

void instruction(Line& l, uint32_t word, int32_t at) {
    const OpcodeInfo& info = opcode_info(word);
    if (!info.name) {
        // Codes without an instruction run as one-word no-ops.
        l.text(".word ").number(int32_t(word));
        return;
    }
    l.text(info.name);
    uint32_t code = word & 0xFFu;
    for (int k = 1; k <= info.operands; k++) {
        l.text(k == 1 ? " " : ", ");
        if (!readable(int64_t(at) + k)) {
            l.ch('?');
            continue;
        }
        int32_t v = mem[at + k];
        const char* builtin = (code == OP_CALLB || code == OP_CALLBD) ? builtin_info(v).name : nullptr;
        if (builtin)
            l.text(builtin);
        else
            l.number(v);
    }
}

void stack(Line& l, int32_t depth) {
    l.text(" ; [").number(depth).ch(']');
    int32_t first = depth - SHOWN_VALUES + 1;
    if (first > 1) {
        l.text(" ..");
    } else {
        first = 1;
    }
    for (int32_t i = first; i <= depth && i < PILA_SIZE; i++) l.ch(' ').number(pila[i]);
}

// The call line: "name(a, b) -> result".
void write_call(bool returned) {
    const PendingCall& c = pending;
    Line l;
    prefix(l, c.frame, c.process, c.type, c.at);
    l.text(builtin_info(c.number).name).ch('(');
    for (int i = 0; i < c.args; i++) {
        if (i) l.text(", ");
        l.number(c.values[i]);
    }
    l.text(") -> ");
    if (returned)
        l.number(pila[c.result_slot]);
    else
        l.text("no return");
    l.write();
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
        Line l;
        prefix(l, frame, process, type, at);
        l.text(info.name).text("(?) -> -").write();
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
    Line l;
    prefix(l, frame_count, process, type, at);
    instruction(l, word, at);
    stack(l, depth);
    l.write();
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
