// Internal state of one assembly: the symbol table, the layout and the
// emitted image. Split over symbols.cpp, layout.cpp and emit.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/asm/checks.h"
#include "tools/asm/line_map.h"
#include "tools/asm/source_model.h"

namespace qor::asmtool {

enum class SymKind { Const, Global, String, PublicLocal, PrivateLocal, FixedGlobal, FixedLocal, Label, Entry };

struct Symbol {
    SymKind kind = SymKind::Const;
    int line = 0;             // 0 for predefined names
    int64_t value = 0;        // address, record offset, or constant
    bool known = false;       // value assigned by the layout yet
    int64_t words = 1;        // data: words covered
    int64_t stride = 1;       // data: words per element when indexed
    int64_t capacity = 0;     // String: characters it can hold
    bool has_fields = false;  // a predefined record with named fields
    const Expr* expr = nullptr;  // Const: its expression
    int block = -1;              // Entry: the block
    bool busy = false;           // Const: being evaluated (cycle check)
};

// How a parameter reaches its variable.
enum class ParamKind { Local, Global, String, Bad };

// A stretch of a block's private words: initialised by PRIVDATA, or
// skipped with PRIVSKIP because parameters were stored there already.
struct PrivateRun {
    bool skip = false;
    int64_t first = 0;  // index among the block's private words
    int64_t count = 0;
};

struct PrivateArea {
    std::vector<const Expr*> values;  // initial value of each private word, null for 0
    std::vector<int> lines;           // the declaration of each private word
    std::vector<PrivateRun> runs;     // a trailing skip is left out: nothing follows it
};

// Most words an image may have: far above any real program, low enough
// that a typo in an array size cannot exhaust memory.
constexpr int64_t MAX_IMAGE_WORDS = 0x1000000;

class Assembler : public NameResolver {
public:
    Assembler(SourceProgram& prog, Diagnostics& diags, const AsmOptions& options = {}, LineMap* map = nullptr)
        : prog_(prog), diags_(diags), options_(options), map_(map) {}
    // Lays out and emits; errors go to the diagnostics.
    void run(std::vector<int32_t>& image);

    bool name_value(const Expr& name, int64_t& out, std::string& error) override;
    bool type_of(const Expr& name, int64_t& out, std::string& error) override;
    bool size_of(const Expr& name, int64_t& out, std::string& error) override;
    bool literal_address(int64_t index, int64_t& out, std::string& error) override;

private:
    SourceProgram& prog_;
    Diagnostics& diags_;
    AsmOptions options_;
    LineMap* map_;  // filled while emitting when given
    std::map<std::string, Symbol> globals_;
    std::vector<std::map<std::string, Symbol>> scopes_;  // 0: outside blocks; b + 1: block b
    int scope_ = 0;                                      // where names are looked up now

    std::vector<int64_t> literal_addr_;
    int64_t public_count_ = 0, private_count_ = 0;
    int64_t template_addr_ = 0, process_area_ = 0;
    int64_t end_ = 0;  // next free word during layout
    bool too_large_ = false;
    std::vector<int32_t> image_;

    void error(int line, const std::string& message) { diags_.push_back({line, message}); }
    // Evaluates and reports failures at `line`.
    bool eval(const Expr& e, int line, int64_t& out);
    bool eval_size(const Expr& e, int line, int64_t min, int64_t& out);

    // symbols.cpp
    void declare_symbols();
    void declare(std::map<std::string, Symbol>& table, const std::string& name, const Symbol& s);
    Symbol* lookup(const std::string& name, Symbol& fixed);
    Symbol* own_symbol(const std::string& name);
    ParamKind param_kind(const Expr& param, std::string& error);
    bool element_offset(const Expr& e, const Symbol& s, int64_t& offset, std::string& error);

    // layout.cpp
    void check_form();
    void layout();
    void layout_raw();
    void layout_data(std::vector<DataItem>& items, int scope, SymKind kind, int64_t& next);
    void layout_block(size_t b);
    PrivateArea private_area(size_t b, bool report);
    int64_t private_words(const PrivateArea& area) const;
    void layout_statements(std::vector<Statement>& body, int scope);
    bool advance(int64_t words, int line);

    // emit.cpp
    void emit();
    void emit_raw();
    bool put(int64_t addr, int64_t value, int line);
    void emit_data(const std::vector<DataItem>& items, int scope, int64_t base);
    void emit_inits();
    void emit_block(size_t b);
    void emit_statements(const std::vector<Statement>& body, int scope);
    void emit_template();
    void check_consts();
    bool header_word(int k, int64_t& out);

    // checks.cpp
    void check_blocks();
    void check_block(size_t b, const std::map<int64_t, size_t>& params, const std::map<int64_t, std::string>& names);
    bool allowed(const char* check) const;
    void report(const Statement& s, const char* check, bool warning, const std::string& message);
};

}  // namespace qor::asmtool
