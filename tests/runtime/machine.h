// An in-process machine for tests: lays out a small program image by hand,
// runs start-up and lets a test run frames and look at `mem`.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace qortest {

constexpr int32_t GLOBALS = 1597;  // test globals start here
constexpr int32_t RESULT = 1597;   // where the instruction cases store
constexpr int32_t TEMPLATE = 1700;
constexpr int32_t CODE = 2000;
constexpr int32_t PROCESS_AREA = 6001;
constexpr int32_t PUBLIC = 40;
constexpr int32_t PRIVATE = 4;

// Bytecode with labels, placed from `CODE` upward.
class Code {
   public:
    int32_t here() const { return CODE + int32_t(words_.size()); }
    Code& op(int code, std::initializer_list<int32_t> operands = {});
    // An instruction whose one operand is the address of a label.
    Code& op_to(int code, const std::string& label);
    Code& word(int32_t w);
    Code& label(const std::string& name);
    // Process prologue: TYPE, a function mark when asked, PARAMS n.
    Code& entry(const std::string& name, int32_t type, int params, bool function = false);
    int32_t address(const std::string& label) const;
    std::vector<int32_t> words() const;

   private:
    std::vector<int32_t> words_;
    std::map<std::string, int32_t> labels_;
    std::vector<std::pair<size_t, std::string>> fixups_;
};

struct MachineOptions {
    int32_t max_processes = 0;
    int32_t start_ip = CODE;
};

// Lays out the image (header, template defaults, code) and runs start-up.
void load_machine(const Code& code, MachineOptions opt = {});
// Runs up to n frames; stops early when no process is left. Returns the
// number of frames run.
int run_frames(int n);
int32_t& word(int32_t w);

// Runs one main program made of `body` between a pushed RESULT address
// and an ASSIGNPOP, so the value left on the stack lands in RESULT.
int32_t eval(std::initializer_list<int32_t> body);

}  // namespace qortest
