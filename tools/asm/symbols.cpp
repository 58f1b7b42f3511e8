// Declaring names and resolving them in expressions.
#include <algorithm>

#include "tools/asm/assembler_impl.h"
#include "tools/asm/fixed_names.h"

namespace qor::asmtool {

namespace {

// Every kind except Const, Label and Entry is treated as data, so it has words, can be indexed and
// can be measured by sizeof.
bool is_data(SymKind k) {
    return k != SymKind::Const && k != SymKind::Label && k != SymKind::Entry;
}

// Pairs a name with its symbol so that all global-namespace declarations can be sorted by line
// before any is entered.
struct Declared {
    std::string name;
    Symbol symbol;
};

}  // namespace

void Assembler::declare(std::map<std::string, Symbol>& table, const std::string& name, const Symbol& s) {
    FixedName fixed;
    // Dot-prefixed names skip the predefined-name test, since block-local labels never resolve to
    // predefined names.
    if (name[0] != '.' && find_fixed_name(name, fixed)) {
        error(s.line, "'" + name + "' is a predefined name");
        return;
    }
    auto clash = [&](const std::map<std::string, Symbol>& t) {
        auto it = t.find(name);
        if (it == t.end()) return false;
        error(s.line, "'" + name + "' is already declared at line " + std::to_string(it->second.line));
        return true;
    };
    if (clash(table)) return;
    // When the target is a block scope, the name is also checked against globals_, so a private or
    // local label may not reuse any global name. Nothing is entered when either check reports an
    // error.
    if (&table != &globals_ && clash(globals_)) return;
    table.emplace(name, s);
}

// Every name of the global namespace is declared in line order, so a
// clash is always reported at the later line; then the names local to
// blocks, which must not hide a global one.
void Assembler::declare_symbols() {
    // Slot 0 holds the dot labels of top-level statements, and slot b+1 holds block b's privates
    // and dot labels.
    scopes_.assign(prog_.blocks.size() + 1, {});
    std::vector<Declared> list;
    // Returns the new entry's index so the caller can fill the field only its kind uses, such as
    // expr for a const or block for an entry.
    auto add = [&](const std::string& name, SymKind kind, int line) {
        Symbol s;
        s.kind = kind;
        s.line = line;
        list.push_back({name, s});
        return list.size() - 1;
    };
    // The const keeps a pointer to its expression in prog_ and is evaluated only when used, in
    // name_value.
    for (const ConstItem& k : prog_.consts) list[add(k.name, SymKind::Const, k.line)].symbol.expr = k.value.get();
    for (const DataItem& d : prog_.globals) add(d.name, d.is_string ? SymKind::String : SymKind::Global, d.line);
    for (const DataItem& d : prog_.locals) add(d.name, SymKind::PublicLocal, d.line);
    for (size_t b = 0; b < prog_.blocks.size(); b++) {
        // The block index is kept so that type_of can turn the name into a type code; labels
        // without a dot belong to the global namespace.
        list[add(prog_.blocks[b].name, SymKind::Entry, prog_.blocks[b].line)].symbol.block = int(b);
        for (const Statement& s : prog_.blocks[b].body)
            if (s.kind == Statement::Label && s.label[0] != '.') add(s.label, SymKind::Label, s.line);
    }
    for (const Statement& s : prog_.top)
        if (s.kind == Statement::Label && s.label[0] != '.') add(s.label, SymKind::Label, s.line);
    std::stable_sort(list.begin(), list.end(),
                     [](const Declared& a, const Declared& b) { return a.symbol.line < b.symbol.line; });
    for (const Declared& d : list) declare(globals_, d.name, d.symbol);

    // This pass runs after globals_ is complete, so the check against global names in declare sees
    // every global regardless of line.
    for (size_t b = 0; b < prog_.blocks.size(); b++) {
        for (const DataItem& d : prog_.blocks[b].privates) {
            Symbol s;
            s.kind = SymKind::PrivateLocal;
            s.line = d.line;
            declare(scopes_[b + 1], d.name, s);
        }
        for (const Statement& st : prog_.blocks[b].body) {
            if (st.kind != Statement::Label || st.label[0] != '.') continue;
            Symbol s;
            s.kind = SymKind::Label;
            s.line = st.line;
            declare(scopes_[b + 1], st.label, s);
        }
    }
    for (const Statement& st : prog_.top) {
        if (st.kind != Statement::Label || st.label[0] != '.') continue;
        Symbol s;
        s.kind = SymKind::Label;
        s.line = st.line;
        declare(scopes_[0], st.label, s);
    }
}

// The current scope first, then the global names, then the predefined
// ones; a predefined name is returned through `fixed`.
Symbol* Assembler::lookup(const std::string& name, Symbol& fixed) {
    auto local = scopes_[size_t(scope_)].find(name);
    if (local != scopes_[size_t(scope_)].end()) return &local->second;
    // A dot name never falls through to the globals or the predefined names, since only the
    // current scope can hold it.
    if (name[0] == '.') return nullptr;
    auto global = globals_.find(name);
    if (global != globals_.end()) return &global->second;
    FixedName f;
    if (!find_fixed_name(name, f)) return nullptr;
    // A predefined name lives in the caller's `fixed`, so the returned pointer is valid only as
    // long as that variable.
    fixed = Symbol{};
    fixed.kind = f.local ? SymKind::FixedLocal : SymKind::FixedGlobal;
    fixed.value = f.base;
    fixed.known = true;
    fixed.words = f.words;
    fixed.stride = f.stride;
    fixed.has_fields = f.has_fields;
    return &fixed;
}

// The symbol a declaration of the current scope created, for the layout to fill.
Symbol* Assembler::own_symbol(const std::string& name) {
    auto local = scopes_[size_t(scope_)].find(name);
    if (local != scopes_[size_t(scope_)].end()) return &local->second;
    auto global = globals_.find(name);
    // There is no predefined-name fallback, so a predefined name gives null.
    return global != globals_.end() ? &global->second : nullptr;
}

// Offset of name[index].field from the start of the symbol's words.
bool Assembler::element_offset(const Expr& e, const Symbol& s, int64_t& offset, std::string& error) {
    offset = 0;
    if (e.index) {
        if (s.kind == SymKind::String) {
            error = "string '" + e.name + "' cannot be indexed";
            return false;
        }
        int64_t i;
        if (!evaluate(*e.index, *this, i, error)) return false;
        // Entries are stride words each; for example, 12 words with stride 3 allow indexes 0..3,
        // and index 2 gives offset 6.
        int64_t count = s.words / s.stride;
        if (i < 0 || i >= count) {
            error = "index " + std::to_string(i) + " is outside '" + e.name + "' (0.." + std::to_string(count - 1) + ")";
            return false;
        }
        offset = i * s.stride;
    }
    if (!e.field.empty()) {
        // Field names are looked up only when the symbol has fields; otherwise any field is an
        // error.
        int32_t f = s.has_fields ? record_field_offset(e.name, e.field) : -1;
        if (f < 0) {
            error = "'" + e.name + "' has no field '" + e.field + "'";
            return false;
        }
        offset += f;
    }
    return true;
}

bool Assembler::name_value(const Expr& e, int64_t& out, std::string& error) {
    Symbol fixed;
    Symbol* s = lookup(e.name, fixed);
    if (!s) {
        error = (e.name[0] == '.' ? "unknown local label '" : "unknown name '") + e.name + "'";
        return false;
    }
    if (!is_data(s->kind) && (e.index || !e.field.empty())) {
        error = "'" + e.name + "' is not a variable and cannot be indexed";
        return false;
    }
    if (s->kind == SymKind::Const) {
        // busy catches cycles: evaluating const a = b with b = a finds a still busy and stops
        // instead of recursing forever.
        if (s->busy) {
            error = "const '" + e.name + "' is defined in terms of itself";
            return false;
        }
        // Consts resolve among the global names wherever they are used.
        Symbol& k = *s;
        int saved = scope_;
        // The const is evaluated in scope 0, so it sees global names rather than the privates of
        // the block using it. The scope is restored whether or not evaluation succeeds.
        scope_ = 0;
        k.busy = true;
        bool ok = evaluate(*k.expr, *this, out, error);
        k.busy = false;
        scope_ = saved;
        // The context is added only if none is present yet, so in nested consts only the innermost
        // failing const is named.
        if (!ok && error.find("(in const") == std::string::npos)
            error += " (in const '" + e.name + "', line " + std::to_string(k.line) + ")";
        return ok;
    }
    if (!s->known) {
        error = "'" + e.name + "' is not placed yet here; sizes may use only constants and earlier data";
        return false;
    }
    int64_t offset;
    if (!element_offset(e, *s, offset, error)) return false;
    out = s->value + offset;
    return true;
}

bool Assembler::type_of(const Expr& e, int64_t& out, std::string& error) {
    Symbol fixed;
    const Symbol* s = lookup(e.name, fixed);
    if (!s || s->kind != SymKind::Entry || e.index || !e.field.empty()) {
        error = "type() needs the name of a program, process or function, not '" + name_text(e) + "'";
        return false;
    }
    // Block 0 gives type 1, block 1 gives type 2, and so on.
    out = s->block + 1;  // type codes follow the order of the blocks
    return true;
}

bool Assembler::size_of(const Expr& e, int64_t& out, std::string& error) {
    Symbol fixed;
    const Symbol* s = lookup(e.name, fixed);
    if (!s || !is_data(s->kind)) {
        error = s ? "sizeof() needs a variable, not '" + e.name + "'" : "unknown name '" + e.name + "'";
        return false;
    }
    if (!s->known) {
        error = "the size of '" + e.name + "' is not known yet here";
        return false;
    }
    int64_t offset;
    // The offset is not used, but the call still rejects a bad index or field.
    if (!element_offset(e, *s, offset, error)) return false;
    // For example, with 12 words and stride 3, sizeof(x) is 12, sizeof(x[1]) is 3 and sizeof of a
    // field is 1.
    out = !e.field.empty() ? 1 : e.index ? s->stride : s->words;
    return true;
}

bool Assembler::literal_address(int64_t index, int64_t& out, std::string& error) {
    // A negative index becomes a huge size_t here and is rejected the same way.
    if (size_t(index) >= literal_addr_.size()) {
        error = "a string literal's address is not known yet here";
        return false;
    }
    out = literal_addr_[size_t(index)];
    return true;
}

ParamKind Assembler::param_kind(const Expr& p, std::string& error) {
    Symbol fixed;
    const Symbol* s = lookup(p.name, fixed);
    if (!s) {
        error = "unknown name '" + p.name + "'";
        return ParamKind::Bad;
    }
    switch (s->kind) {
        case SymKind::PublicLocal:
        case SymKind::PrivateLocal:
        case SymKind::FixedLocal: return ParamKind::Local;
        case SymKind::Global:
        case SymKind::FixedGlobal: return ParamKind::Global;
        case SymKind::String:
            // Consts, labels and entry names fall to the default case.
            if (!p.index) return ParamKind::String;
            error = "string '" + p.name + "' cannot be indexed";
            return ParamKind::Bad;
        default:
            error = "parameter '" + p.name + "' must name a local, a global or a string";
            return ParamKind::Bad;
    }
}

bool Assembler::eval(const Expr& e, int line, int64_t& out) {
    std::string err;
    if (evaluate(e, *this, out, err)) return true;
    error(line, err);
    return false;
}

bool Assembler::eval_size(const Expr& e, int line, int64_t min, int64_t& out) {
    if (!eval(e, line, out)) return false;
    // The range is inclusive at both ends; for example, a value of 0 with min 1 is reported as
    // "size 0 is out of range (1..MAX_IMAGE_WORDS)".
    if (out < min || out > MAX_IMAGE_WORDS) {
        error(line, "size " + std::to_string(out) + " is out of range (" + std::to_string(min) + ".." +
                        std::to_string(MAX_IMAGE_WORDS) + ")");
        return false;
    }
    return true;
}

}  // namespace qor::asmtool
