// Operand expressions: parsing from tokens and evaluation against names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/asm/lexer.h"

namespace qor::asmtool {

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
    enum Kind { Number, Literal, Name, Unary, Binary, TypeOf, SizeOf };
    Kind kind = Number;
    int64_t value = 0;  // Number: the value; Literal: index in the string pool
    std::string op;     // Unary and Binary: the operator
    ExprPtr lhs, rhs;   // Unary uses lhs only
    // Name (also the argument of TypeOf/SizeOf, held in lhs):
    // name, optional [index], optional .field. A leading '.' marks a label
    // local to the enclosing block (name then starts with '.').
    std::string name;
    ExprPtr index;
    std::string field;
};

// Walks a token list; the parser functions advance it.
struct TokenCursor {
    const std::vector<Token>& tokens;
    size_t pos = 0;

    bool at_end() const { return pos >= tokens.size(); }
    const Token* peek(size_t ahead = 0) const {
        return pos + ahead < tokens.size() ? &tokens[pos + ahead] : nullptr;
    }
    bool is_punct(const char* p, size_t ahead = 0) const {
        const Token* t = peek(ahead);
        return t && t->kind == TokenKind::Punct && t->text == p;
    }
    bool accept(const char* p) {
        if (!is_punct(p)) return false;
        pos++;
        return true;
    }
};

// String literals met while parsing; equal texts share one entry.
struct LiteralPool {
    std::vector<std::string> texts;
    std::vector<int> first_line;
    int64_t add(const std::string& text, int line);
};

// An arithmetic expression (no string literals). Null on error.
ExprPtr parse_expression(TokenCursor& c, std::string& error);

// An operand or initial value: a string literal (added to `pool`) or an
// arithmetic expression.
ExprPtr parse_value(TokenCursor& c, LiteralPool& pool, int line, std::string& error);

// Resolves names for evaluate(); implemented by the assembler.
class NameResolver {
public:
    virtual bool name_value(const Expr& name, int64_t& out, std::string& error) = 0;
    virtual bool type_of(const Expr& name, int64_t& out, std::string& error) = 0;
    virtual bool size_of(const Expr& name, int64_t& out, std::string& error) = 0;
    virtual bool literal_address(int64_t index, int64_t& out, std::string& error) = 0;

protected:
    ~NameResolver() = default;
};

// Evaluates in 64 bits; the caller checks that the result fits a word.
bool evaluate(const Expr& e, NameResolver& names, int64_t& out, std::string& error);

// A value fits a word as a signed or an unsigned 32-bit number.
inline bool fits_word(int64_t v) { return v >= -0x80000000LL && v <= 0xFFFFFFFFLL; }

// Text of a name expression as written, for messages.
std::string name_text(const Expr& name);

}  // namespace qor::asmtool
