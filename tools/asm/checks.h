// Flow checks of the layout form: what the assembler can tell about a
// block's value stack and its control flow without running it.
//
//   underflow    an instruction or CALLB needs more values than the stack
//                holds at that point (error)
//   params       CALLP gives fewer values than the callee's parameters (error)
//   fallthrough  control reaches a block's `end` (error): nothing is added
//                there, so it would run into the next block
//   unreachable  an instruction right after JMP, RET or RETV with no label
//                in between (warning)
//
// The depth is only known where every way in is known: it starts at 0 on
// the block's first statement and follows jumps to the block's own labels;
// a global label, a label whose address is taken, FRAME, CLONE and data
// words make it unknown, and nothing is said about code after them.
// `.allow name, ...` silences checks for the whole file.
#pragma once

#include <string>

namespace qor::asmtool {

struct AsmOptions {
    bool checks = false;             // run the flow checks above
    bool warnings_as_errors = false;
};

bool is_check_name(const std::string& name);
// "underflow, params, fallthrough, unreachable"
std::string check_names();

}  // namespace qor::asmtool
