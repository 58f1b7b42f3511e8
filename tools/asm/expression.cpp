/*
 * Parses operand expressions from tokens by recursive descent and evaluates them in 64-bit
 * arithmetic, passing name lookups to a NameResolver. Binary operators are parsed level by level
 * through kLevels. Below those come unary operators, then primaries: numbers, characters,
 * parenthesised expressions, names, type() and sizeof(). String literals are accepted only through
 * parse_value, which stores the text in a LiteralPool and leaves an index that the resolver turns
 * into an address. Evaluation wraps on overflow and leaves checking that the result fits a word to
 * the caller.
 */
#include "tools/asm/expression.h"

#include <strings.h>

namespace qor::asmtool {

int64_t LiteralPool::add(const std::string& text, int line) {
    // The search is linear. A repeated text gets its earlier index, and first_line keeps the line
    // where the text was first seen.
    for (size_t i = 0; i < texts.size(); i++)
        if (texts[i] == text) return int64_t(i);
    texts.push_back(text);
    first_line.push_back(line);
    return int64_t(texts.size() - 1);
}

namespace {

// Binary operator levels, loosest first, as in C.
const std::vector<std::vector<const char*>> kLevels = {
    {"|"}, {"^"}, {"&"}, {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"},
};

ExprPtr parse_level(TokenCursor& c, size_t level, std::string& error);

// A null token means the cursor ran off the end of the line.
std::string describe(const Token* t) {
    if (!t) return "end of line";
    switch (t->kind) {
        case TokenKind::String: return "a string";
        case TokenKind::Number:
        case TokenKind::Ident:
        case TokenKind::Punct: return "'" + t->text + "'";
        case TokenKind::Char: return "a character";
    }
    return "?";
}

ExprPtr parse_name(TokenCursor& c, std::string& error) {
    auto e = std::make_unique<Expr>();
    e->kind = Expr::Name;
    if (c.accept(".")) e->name = ".";
    const Token* t = c.peek();
    if (!t || t->kind != TokenKind::Ident) {
        error = "expected a name, found " + describe(t);
        return nullptr;
    }
    e->name += t->text;
    c.pos++;
    if (e->name[0] == '.') return e;  // local labels take no index or field
    if (c.accept("[")) {
        e->index = parse_expression(c, error);
        if (!e->index) return nullptr;
        if (!c.accept("]")) {
            error = "expected ']', found " + describe(c.peek());
            return nullptr;
        }
    }
    // A field is taken only when '.' is followed by an identifier; otherwise the '.' is left for
    // the caller.
    if (c.is_punct(".") && c.peek(1) && c.peek(1)->kind == TokenKind::Ident) {
        e->field = c.peek(1)->text;
        c.pos += 2;
    }
    return e;
}

ExprPtr parse_primary(TokenCursor& c, std::string& error) {
    const Token* t = c.peek();
    if (!t) {
        error = "expected a value, found end of line";
        return nullptr;
    }
    // A character token carries its code in value, and the expression keeps the default Number
    // kind.
    if (t->kind == TokenKind::Number || t->kind == TokenKind::Char) {
        auto e = std::make_unique<Expr>();
        e->value = t->value;
        c.pos++;
        return e;
    }
    if (t->kind == TokenKind::String) {
        error = "a string literal cannot be part of an expression";
        return nullptr;
    }
    if (c.accept("(")) {
        ExprPtr e = parse_expression(c, error);
        if (!e) return nullptr;
        if (!c.accept(")")) {
            error = "expected ')', found " + describe(c.peek());
            return nullptr;
        }
        return e;
    }
    // type and sizeof are recognised in any letter case, but only when followed by '('; otherwise
    // they are ordinary names. Their argument must be a name, not an expression.
    if (t->kind == TokenKind::Ident && c.is_punct("(", 1) &&
        (strcasecmp(t->text.c_str(), "type") == 0 || strcasecmp(t->text.c_str(), "sizeof") == 0)) {
        auto e = std::make_unique<Expr>();
        e->kind = strcasecmp(t->text.c_str(), "type") == 0 ? Expr::TypeOf : Expr::SizeOf;
        c.pos += 2;
        e->lhs = parse_name(c, error);
        if (!e->lhs) return nullptr;
        if (!c.accept(")")) {
            error = "expected ')', found " + describe(c.peek());
            return nullptr;
        }
        return e;
    }
    if (t->kind == TokenKind::Ident || c.is_punct(".")) return parse_name(c, error);
    error = "expected a value, found " + describe(t);
    return nullptr;
}

ExprPtr parse_unary(TokenCursor& c, std::string& error) {
    // Unary operators recurse, so "-~x" nests. They bind tighter than any binary operator.
    for (const char* op : {"-", "~", "+"}) {
        if (c.accept(op)) {
            ExprPtr inner = parse_unary(c, error);
            if (!inner) return nullptr;
            auto e = std::make_unique<Expr>();
            e->kind = Expr::Unary;
            e->op = op;
            e->lhs = std::move(inner);
            return e;
        }
    }
    return parse_primary(c, error);
}

ExprPtr parse_level(TokenCursor& c, size_t level, std::string& error) {
    // Past the tightest binary level comes the unary level.
    if (level == kLevels.size()) return parse_unary(c, error);
    ExprPtr left = parse_level(c, level + 1, error);
    if (!left) return nullptr;
    // The loop makes each level left-associative: 10 - 3 - 2 parses as (10 - 3) - 2 = 5.
    for (;;) {
        const char* found = nullptr;
        for (const char* op : kLevels[level])
            if (c.is_punct(op)) found = op;
        if (!found) return left;
        c.pos++;
        ExprPtr right = parse_level(c, level + 1, error);
        if (!right) return nullptr;
        auto e = std::make_unique<Expr>();
        e->kind = Expr::Binary;
        e->op = found;
        e->lhs = std::move(left);
        e->rhs = std::move(right);
        left = std::move(e);
    }
}

// 64-bit arithmetic that wraps instead of overflowing; the final value is
// range-checked by the caller.
int64_t wrap(uint64_t v) { return static_cast<int64_t>(v); }

bool apply_binary(const std::string& op, int64_t a, int64_t b, int64_t& out, std::string& error) {
    uint64_t ua = uint64_t(a), ub = uint64_t(b);
    if (op == "+") out = wrap(ua + ub);
    else if (op == "-") out = wrap(ua - ub);
    else if (op == "*") out = wrap(ua * ub);
    else if (op == "&") out = a & b;
    else if (op == "|") out = a | b;
    else if (op == "^") out = a ^ b;
    else if (op == "/" || op == "%") {
        if (b == 0) {
            error = "division by zero";
            return false;
        }
        // Dividing by -1 is done apart because INT64_MIN / -1 overflows in C++. Negating with wrap
        // gives the wrapped result, and the remainder is 0.
        if (b == -1) out = op == "/" ? wrap(0 - ua) : 0;
        else out = op == "/" ? a / b : a % b;
    } else {  // shifts
        // Shift counts outside 0..63 are not defined for 64-bit shifts in C++. Left shifts are
        // done unsigned so they wrap; right shifts keep the sign of a.
        if (b < 0 || b > 63) {
            error = "shift count " + std::to_string(b) + " is out of range";
            return false;
        }
        out = op == "<<" ? wrap(ua << b) : (a >> b);
    }
    return true;
}

}  // namespace

ExprPtr parse_expression(TokenCursor& c, std::string& error) { return parse_level(c, 0, error); }

ExprPtr parse_value(TokenCursor& c, LiteralPool& pool, int line, std::string& error) {
    const Token* t = c.peek();
    if (t && t->kind == TokenKind::String) {
        const Token* next = c.peek(1);
        // A string may be followed only by a comma or the end of the line, so "ab" + 1 is
        // rejected.
        if (next && !(next->kind == TokenKind::Punct && next->text == ",")) {
            error = "a string literal cannot be part of an expression";
            return nullptr;
        }
        auto e = std::make_unique<Expr>();
        e->kind = Expr::Literal;
        // The value is the pool index; the resolver turns it into an address when the expression
        // is evaluated.
        e->value = pool.add(t->text, line);
        c.pos++;
        return e;
    }
    return parse_expression(c, error);
}

bool evaluate(const Expr& e, NameResolver& names, int64_t& out, std::string& error) {
    switch (e.kind) {
        case Expr::Number: out = e.value; return true;
        case Expr::Literal: return names.literal_address(e.value, out, error);
        case Expr::Name: return names.name_value(e, out, error);
        case Expr::TypeOf: return names.type_of(*e.lhs, out, error);
        case Expr::SizeOf: return names.size_of(*e.lhs, out, error);
        case Expr::Unary: {
            int64_t v;
            if (!evaluate(*e.lhs, names, v, error)) return false;
            if (e.op == "-") out = wrap(0 - uint64_t(v));
            // A number written unsigned (0xFF000000) complements within 32 bits.
            else if (e.op == "~") out = v > 0x7FFFFFFF && v <= 0xFFFFFFFFLL ? int64_t(~uint32_t(v)) : ~v;
            else out = v;
            return true;
        }
        case Expr::Binary: {
            int64_t a, b;
            // The left side is evaluated first, and the first error stops the evaluation.
            if (!evaluate(*e.lhs, names, a, error) || !evaluate(*e.rhs, names, b, error)) return false;
            return apply_binary(e.op, a, b, out, error);
        }
    }
    return false;
}

std::string name_text(const Expr& name) {
    std::string s = name.name;
    // The index is shown as "[...]" because the expression is not turned back into text.
    if (name.index) s += "[...]";
    if (!name.field.empty()) s += "." + name.field;
    return s;
}

}  // namespace qor::asmtool
