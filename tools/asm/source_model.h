// A parsed assembler source: declarations, blocks and statements with
// their expressions still unevaluated.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/asm/diagnostics.h"
#include "tools/asm/expression.h"

namespace qor::asmtool {

// One name of a global, local, private or string declaration.
struct DataItem {
    std::string name;
    int line = 0;
    ExprPtr size;                 // array length or string capacity; null for one word
    std::vector<ExprPtr> values;  // initial values, the rest are zero
    bool is_string = false;
    std::string text;             // initial text of a string variable
};

struct Statement {
    enum Kind { Instruction, Label, Words, Zero, Org };
    Kind kind = Instruction;
    int line = 0;
    int opcode = 0;
    std::vector<ExprPtr> operands;  // instruction operands, .word values, .zero/.org count
    int builtin = -1;               // CALLB/CALLBD operand given by built-in name
    std::string label;              // Label: ".x" for a block-local label
    int column = 0;                 // of the instruction's name or the label
    int64_t address = -1;           // first word, set by the layout
};

struct InitItem {
    int line = 0;
    ExprPtr target;  // a name expression
    std::vector<ExprPtr> values;
};

struct ConstItem {
    std::string name;
    int line = 0;
    ExprPtr value;
};

struct Block {
    enum Kind { Program, Process, Function };
    Kind kind = Process;
    std::string name;
    int line = 0;
    std::vector<ExprPtr> params;  // name expressions
    std::vector<DataItem> privates;
    std::vector<Statement> body;
    int end_line = 0, end_column = 0;  // where its 'end' stands
};

// Header words 0..8 in the order of the raw .header line.
constexpr int RAW_HEADER_WORDS = 9;
extern const char* const kHeaderKeys[RAW_HEADER_WORDS];

struct SourceProgram {
    std::vector<ConstItem> consts;
    std::vector<DataItem> globals;  // global words, arrays and strings in source order
    std::vector<DataItem> locals;   // the program's public locals
    std::vector<InitItem> inits;
    std::vector<Block> blocks;
    std::vector<Statement> top;     // statements outside blocks (raw form only)
    LiteralPool literals;

    bool trace = false;
    bool ignore_errors = false;
    ExprPtr max_processes;
    int max_processes_line = 0;

    bool has_header = false;  // raw form: explicit header, no generated layout
    int header_line = 0;
    std::array<ExprPtr, RAW_HEADER_WORDS> header;

    // Lines using what only the generated layout offers, with the keyword.
    std::vector<std::pair<int, std::string>> layout_lines;
    int line_count = 0;

    // Checks silenced with `.allow name` (see checks.h).
    std::vector<std::string> allowed;
};

// Parses the whole source; every bad line adds to `diags`.
void parse_source(const std::string& text, SourceProgram& out, Diagnostics& diags);

}  // namespace qor::asmtool
