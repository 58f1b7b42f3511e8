// The expression evaluator behind the `calculate` built-in: a tokeniser,
// a recursive-descent parser that writes a postfix program, and a stack
// evaluator over doubles.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

// Token codes, which double as the postfix item codes.
enum ExprCode : int32_t {
    T_END = 1,
    T_ERROR = 2,
    T_NUMBER = 3,
    T_OPEN = 4,
    T_CLOSE = 5,
    T_PLUS = 6,
    T_MINUS = 7,
    T_TIMES = 8,
    T_SLASH = 9,
    T_MOD = 10,
    T_SHL = 11,
    T_SHR = 12,
    T_XOR = 13,
    T_OR = 14,
    T_AND = 15,
    T_NOT = 16,
    T_SQRT = 17,
    T_NEG = 18,  // made from a unary minus, never read
};

struct ExprItem {
    int32_t code;
    double value;  // for numbers
};

// Postfix items one expression may need; a longer one is rejected. Its
// evaluation stack never holds more values than there are items.
constexpr int32_t EXPRES_MAX = 64;
// Parentheses, unary operators and square roots open one nesting level
// each; deeper expressions are rejected before they can exhaust the
// native stack.
constexpr int32_t EXPRES_MAX_NESTING = 64;

// Evaluator state of the expression being read.
extern const uint8_t* expresion;  // read position in the text
extern int32_t token;             // current token code
extern double tnumero;            // value of the last number token
extern ExprItem expres[EXPRES_MAX];
extern int32_t iexpres;           // items written

// Value of the expression in the first `length` bytes of `text` (it ends
// there or at a zero byte), truncated toward zero to 32 bits; 0 on any
// lexical, syntactic or arithmetic error.
int32_t calculate_text(const uint8_t* text, size_t length);

}  // namespace qor
