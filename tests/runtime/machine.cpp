/*
 * Builds small bytecode programs and runs them inside the test process. Code collects words and
 * label addresses from CODE upward; op_to leaves a zero operand and a fixup that words() fills in
 * once every label is known, so a jump may point forward to a label defined later. load_machine
 * writes the header, the template defaults and those words into the global mem, then runs
 * start-up. run_frames drives mainloop until n frames have run or no process is left, and tests
 * read results back through word.
 */
#include "tests/runtime/machine.h"

#include <cstdlib>

#include "files/write_guard.h"
#include "runtime/image_layout.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "runtime/opcodes.h"
#include "runtime/scheduler.h"
#include "runtime/startup.h"
#include "runtime/test_controls.h"

namespace qortest {

using namespace qor;

Code& Code::op(int code, std::initializer_list<int32_t> operands) {
    words_.push_back(code);
    for (int32_t o : operands) words_.push_back(o);
    return *this;
}

Code& Code::op_to(int code, const std::string& label) {
    words_.push_back(code);
    // The fixup records the index that the zero placeholder is about to take, so words()
    // overwrites exactly that operand.
    fixups_.emplace_back(words_.size(), label);
    words_.push_back(0);
    return *this;
}

Code& Code::word(int32_t w) {
    words_.push_back(w);
    return *this;
}

Code& Code::label(const std::string& name) {
    labels_[name] = here();
    return *this;
}

Code& Code::entry(const std::string& name, int32_t type, int params, bool function) {
    label(name);
    op(OP_TYPE, {type});
    if (function) op(OP_NOP);
    return op(OP_PARAMS, {params});
}

int32_t Code::address(const std::string& label) const {
    auto it = labels_.find(label);
    // A label that was never defined aborts the test run instead of emitting a wrong address.
    if (it == labels_.end()) std::abort();
    return it->second;
}

std::vector<int32_t> Code::words() const {
    std::vector<int32_t> out = words_;
    for (const auto& [pos, label] : fixups_) out[pos] = address(label);
    return out;
}

void load_machine(const Code& code, MachineOptions opt) {
    // Frames must not wait for the real clock.
    setenv("QORVANE_CLOCK", "virtual", 1);
    read_test_controls();
    std::vector<int32_t> words = code.words();
    int32_t header[HEADER_WORDS] = {0, opt.start_ip, TEMPLATE, opt.max_processes, 0, PRIVATE, PUBLIC, 0, PROCESS_AREA, 0};
    int64_t rec = (PUBLIC + PRIVATE + 1) & ~1;
    // rec is 40 + 4 = 44 words. With a maximum of 3 processes the image is 6001 + 44 * 4 + 2 =
    // 6179 words; otherwise it is a fixed 0x80000 words.
    int64_t image = opt.max_processes > 0 ? PROCESS_AREA + rec * (opt.max_processes + 1) + 2 : 0x80000;
    if (!allocate_memory(int32_t(image))) std::abort();
    iloc_len = int32_t(rec);
    for (int i = 0; i < HEADER_WORDS; i++) mem[i] = header[i];
    mem[TEMPLATE + L_status] = ST_ALIVE;
    mem[TEMPLATE + L_scale] = 100;
    for (size_t i = 0; i < words.size(); i++) mem[CODE + int32_t(i)] = words[i];
    // Start-up runs only after the header, the template and the code are all in place.
    inicializacion();
    // Later tests work in folders of their own: none of them is bound to
    // the folder this start-up found.
    unsettle_game_folder();
    splashtime = 0;
}

int run_frames(int n) {
    int ran = 0;
    while (ran < n && procesos != 0) {
        mainloop();
        ran++;
    }
    return ran;
}

int32_t& word(int32_t w) { return mem[w]; }

int32_t eval(std::initializer_list<int32_t> body) {
    Code c;
    c.entry("main", 1, 0).op(OP_PUSH, {RESULT});
    for (int32_t w : body) c.word(w);
    c.op(OP_ASSIGNPOP).op(OP_RET);
    load_machine(c);
    run_frames(1);
    return mem[RESULT];
}

}  // namespace qortest
