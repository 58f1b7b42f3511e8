/*
 * Estimates each block's value-stack depth by following its control flow, then reports problems
 * through report, which drops any check listed in .allow. check_blocks first maps every block's
 * entry address to its parameter count and name, then runs check_block on each block. check_block
 * spreads depths from the first statement through fall-through and jumps to the block's own labels
 * with a worklist. It then reports underflows, short CALLP parameters, a reachable end, and
 * instructions right after a flow end. scope_ is set to the block before any name is looked up or
 * evaluated, so local labels resolve inside that block.
 */
#include "tools/asm/checks.h"

#include <algorithm>
#include <map>
#include <set>

#include "library/builtin_names.h"
#include "runtime/opcodes.h"
#include "tools/asm/assembler_impl.h"

namespace qor::asmtool {

namespace {

// The order here is the order check_names lists them.
const char* const kChecks[] = {"underflow", "params", "fallthrough", "unreachable"};

// Both markers are negative, so any d < 0 means the depth is not known.
constexpr int UNSEEN = -2;   // no way in found yet
constexpr int UNKNOWN = -1;  // ways in disagree, or one of them is not known

// These carry a target address that control may go to. Of them, only JMP also ends the flow; JF
// and the case forms can fall through.
bool is_jump(int op) { return op == OP_JMP || op == OP_JF || op == OP_CASE || op == OP_CASERANGE; }
// After these, control never reaches the next statement.
bool ends_flow(int op) { return op == OP_JMP || op == OP_RET || op == OP_RETV; }

// Local label names used anywhere in `e`.
void local_names(const Expr* e, std::vector<std::string>& out) {
    if (!e) return;
    // Names starting with '.' are block-local labels. The walk goes into both operands and any
    // index, so a label anywhere inside an expression is found.
    if (e->kind == Expr::Name && !e->name.empty() && e->name[0] == '.') out.push_back(e->name);
    local_names(e->lhs.get(), out);
    local_names(e->rhs.get(), out);
    local_names(e->index.get(), out);
}

}  // namespace

bool is_check_name(const std::string& name) {
    return std::find(std::begin(kChecks), std::end(kChecks), name) != std::end(kChecks);
}

std::string check_names() {
    std::string s;
    for (const char* c : kChecks) s += (s.empty() ? "" : ", ") + std::string(c);
    return s;
}

bool Assembler::allowed(const char* check) const {
    return std::find(prog_.allowed.begin(), prog_.allowed.end(), check) != prog_.allowed.end();
}

void Assembler::report(const Statement& s, const char* check, bool warning, const std::string& message) {
    if (allowed(check)) return;
    // A warning stays a warning only without warnings_as_errors. assemble fails on any diagnostic
    // that is not a warning, so under that option these warnings fail the assembly.
    diags_.push_back({s.line, message, s.column, warning && !options_.warnings_as_errors});
}

void Assembler::check_blocks() {
    // In the header form, the source already says what every word is.
    if (prog_.has_header) return;  // the raw form says what every word is
    // Entry address -> parameter count, for CALLP.
    std::map<int64_t, size_t> params;
    std::map<int64_t, std::string> names;
    for (size_t b = 0; b < prog_.blocks.size(); b++) {
        // Setting scope_ makes own_symbol look in block b's scope. Entries that belong to another
        // block or have no address are left out, so a CALLP to them has an unknown parameter
        // count.
        scope_ = int(b + 1);
        Symbol* entry = own_symbol(prog_.blocks[b].name);
        if (!entry || entry->block != int(b) || !entry->known) continue;
        params[entry->value] = prog_.blocks[b].params.size();
        names[entry->value] = prog_.blocks[b].name;
    }
    for (size_t b = 0; b < prog_.blocks.size(); b++) check_block(b, params, names);
}

void Assembler::check_block(size_t b, const std::map<int64_t, size_t>& params,
                            const std::map<int64_t, std::string>& names) {
    const Block& block = prog_.blocks[b];
    const std::vector<Statement>& body = block.body;
    const size_t n = body.size();
    scope_ = int(b + 1);

    // Labels whose address escapes (pushed, in data, a CLONE target) can be
    // reached with any depth; only plain jump operands are followed.
    std::set<std::string> escaped;
    for (const Statement& s : body) {
        for (size_t i = 0; i < s.operands.size(); i++) {
            const Expr* e = s.operands[i].get();
            // Only a bare label name as a jump operand counts as an edge. An index, a field, or
            // any other operand use lets the address escape.
            bool edge = s.kind == Statement::Instruction && is_jump(s.opcode) && e->kind == Expr::Name &&
                        !e->index && e->field.empty();
            if (edge) continue;
            std::vector<std::string> used;
            local_names(e, used);
            escaped.insert(used.begin(), used.end());
        }
    }
    // Address -> first statement there (a label before its instruction).
    std::map<int64_t, size_t> at;
    for (size_t i = 0; i < n; i++)
        if (body[i].address >= 0) at.emplace(body[i].address, i);

    std::vector<int> depth(n + 1, UNSEEN);  // depth on the way into each statement; n: the end
    std::vector<size_t> work;
    // A slot changes at most twice, from UNSEEN to a depth and then to UNKNOWN, and is queued only
    // when it changes, so the loop ends. For example, 2 merged into UNSEEN gives 2; a later 3
    // gives UNKNOWN; another 2 does nothing.
    auto merge = [&](size_t i, int d) {
        int& cur = depth[i];
        if (cur == d || cur == UNKNOWN) return;
        cur = cur == UNSEEN ? d : UNKNOWN;
        work.push_back(i);
    };
    // Evaluation errors are dropped: an operand that fails to evaluate just makes the caller treat
    // the value as unknown.
    auto operand = [&](const Statement& s, int64_t& v) {
        std::string err;
        return !s.operands.empty() && evaluate(*s.operands[0], *this, v, err);
    };
    // `exit` ends the game and never comes back: nothing after it runs.
    static const int exit_number = builtin_by_name("exit");
    auto ends_game = [&](const Statement& s) {
        if (s.opcode != OP_CALLB && s.opcode != OP_CALLBD) return false;
        int64_t v = s.builtin;
        if (v < 0 && !operand(s, v)) return false;
        // Only the low 8 bits pick the builtin, as with the dispatcher.
        return int(v & 0xFF) == exit_number;
    };
    // Needed and left values of an instruction; taken -1: not known.
    auto effect = [&](const Statement& s, int& taken, int& left, std::string& name) {
        const OpcodeInfo& info = opcode_info(uint32_t(s.opcode));
        taken = info.taken;
        left = info.left;
        name = info.name;
        if (taken >= 0) return;
        taken = -1;
        int64_t v;
        if (s.opcode == OP_CALLP) {
            if (!operand(s, v) || !params.count(v)) return;
            name = names.at(v);
            taken = int(params.at(v));
            left = 1;  // the callee's id or its result
            return;
        }
        int number = s.builtin;
        if (number < 0) {
            if (!operand(s, v)) return;
            number = int(v & 0xFF);  // as the dispatcher reads it
        }
        const BuiltinInfo& bi = builtin_info(number);
        if (bi.name) name = bi.name;
        if (!bi.name || bi.args < 0) {
            taken = left = 0;  // the dispatcher leaves the stack alone
        } else {
            taken = bi.args;
            left = 1;
        }
        // CALLBD drops the result afterwards.
        if (s.opcode == OP_CALLBD) {
            if (left == 0) taken++;
            else left = 0;
        }
    };

    // A global label or an escaped local label can be entered from anywhere, so it starts UNKNOWN.
    // This runs before the start depth is merged in, so a first statement that is such a label
    // stays unknown.
    for (size_t i = 0; i < n; i++)
        if (body[i].kind == Statement::Label && (body[i].label[0] != '.' || escaped.count(body[i].label)))
            merge(i, UNKNOWN);
    merge(0, 0);
    while (!work.empty()) {
        size_t i = work.back();
        work.pop_back();
        if (i == n) continue;
        const Statement& s = body[i];
        int d = depth[i];
        if (s.kind == Statement::Label) {
            merge(i + 1, d);
            continue;
        }
        if (s.kind != Statement::Instruction) continue;  // data words are not run on purpose
        int taken, left;
        std::string name;
        effect(s, taken, left, name);
        // For example, a depth of 3 with 2 taken and 1 left gives 2. A depth of 1 with 2 taken
        // gives UNKNOWN: the underflow is reported later, and nothing is said about the code after
        // it.
        int out = (d < 0 || taken < 0 || d < taken) ? UNKNOWN : d - taken + left;
        int op = s.opcode;
        if (op == OP_FRAME || op == OP_FRAMEP || op == OP_CLONE) out = UNKNOWN;
        // Jumps pass the depth after the instruction to their target. PRIVDATA passes the depth
        // unchanged and never falls through, since the words before its target are data.
        if (is_jump(op) || op == OP_PRIVDATA) {
            int64_t to;
            if (operand(s, to)) {
                auto t = at.find(to);
                if (t != at.end()) merge(t->second, op == OP_PRIVDATA ? d : out);
            }
        }
        if (!ends_flow(op) && op != OP_PRIVDATA && !ends_game(s)) merge(i + 1, out);
    }

    // Reporting comes after the fixed point, so each instruction is reported once, however many
    // ways reach it.
    for (size_t i = 0; i < n; i++) {
        const Statement& s = body[i];
        if (s.kind != Statement::Instruction || depth[i] < 0) continue;
        int taken, left;
        std::string name;
        effect(s, taken, left, name);
        if (taken <= depth[i]) continue;
        std::string have = "the stack holds " + std::to_string(depth[i]) + " here";
        if (s.opcode == OP_CALLP)
            report(s, "params", false, "'" + name + "' has " + std::to_string(taken) + " parameter" +
                                            (taken == 1 ? "" : "s") + ", " + have);
        else if (s.opcode == OP_CALLB || s.opcode == OP_CALLBD)
            report(s, "underflow", false, "'" + name + "' takes " + std::to_string(taken) + " value" +
                                              (taken == 1 ? "" : "s") + ", " + have);
        else
            report(s, "underflow", false, name + " takes " + std::to_string(taken) + " value" +
                                              (taken == 1 ? "" : "s") + ", " + have);
    }
    // An UNKNOWN depth at the end still means the end can be reached, so any value but UNSEEN
    // reports it. When the block has no end position, it falls back to the block's line and column
    // 1.
    if (depth[n] != UNSEEN) {
        Statement at_end;
        at_end.line = block.end_line ? block.end_line : block.line;
        at_end.column = block.end_column ? block.end_column : 1;
        report(at_end, "fallthrough", false,
               "'" + block.name + "' runs past its 'end': finish it with RET, RETV or JMP");
    }
    // Only the very next statement is checked: a label in between lets control in, and data words
    // are not run.
    for (size_t i = 0; i + 1 < n; i++) {
        const Statement& s = body[i];
        if (s.kind != Statement::Instruction || !ends_flow(s.opcode)) continue;
        const Statement& next = body[i + 1];
        if (next.kind == Statement::Instruction)
            report(next, "unreachable", true, std::string("unreachable code after ") + opcode_info(uint32_t(s.opcode)).name);
    }
}

}  // namespace qor::asmtool
