#include "library/calculate.h"

#include <cmath>
#include <string_view>

#include "library/builtins.h"
#include "library/string_builtins.h"
#include "runtime/memory.h"
#include "runtime/strings.h"

namespace qor {

const uint8_t* expresion = nullptr;
int32_t token = T_END;
double tnumero = 0;
ExprItem expres[EXPRES_MAX];
int32_t iexpres = 0;

namespace {

const uint8_t* text_end = nullptr;  // the text is never read at or past this
int32_t nesting = 0;
bool failed = false;  // an array or nesting limit was hit; sticks to the end

// The byte k places ahead, 0 at the end of the text.
int peek(size_t k = 0) { return size_t(text_end - expresion) > k ? expresion[k] : 0; }

bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int hex_value(int c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A number: 0x followed by hexadecimal digits, or decimal digits with an
// optional fraction (".5" is allowed, "5." is not). Digits accumulate in
// double precision; fraction digit k adds d / 10^k, whose divisor is
// exact for any fraction a game would write.
void get_num() {
    double v = 0;
    token = T_ERROR;
    if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
        expresion += 2;
        if (hex_value(peek()) < 0) return;
        for (int d; (d = hex_value(peek())) >= 0; expresion++) v = v * 16 + d;
    } else {
        for (; is_digit(peek()); expresion++) v = v * 10 + (peek() - '0');
        if (peek() == '.') {
            expresion++;
            if (!is_digit(peek())) return;
            double scale = 1;
            for (; is_digit(peek()); expresion++) {
                scale *= 10;
                v += (peek() - '0') / scale;
            }
        }
    }
    tnumero = v;
    token = T_NUMBER;
}

// A word of up to 31 letters (a longer run leaves the rest for the next
// token): an operator name, `pi`, or an error.
void get_word() {
    char w[32];
    size_t n = 0;
    for (; n < 31 && is_letter(peek()); expresion++) w[n++] = char(peek() | 0x20);
    w[n] = 0;
    static const struct {
        const char* text;
        int32_t code;
    } words[] = {{"mod", T_MOD}, {"not", T_NOT}, {"xor", T_XOR}, {"or", T_OR},
                 {"and", T_AND}, {"sqrt", T_SQRT}, {"pi", T_NUMBER}};
    token = T_ERROR;
    for (const auto& k : words) {
        if (std::string_view(w) == k.text) {
            token = k.code;
            if (token == T_NUMBER) tnumero = 3.14159265359;
        }
    }
}

void get_token() {
    while (peek() == ' ') expresion++;
    int c = peek();
    if (c == 0) {
        token = T_END;
        return;
    }
    if (is_digit(c) || c == '.') return get_num();
    if (is_letter(c)) return get_word();
    expresion++;
    switch (c) {
        case '(': token = T_OPEN; break;
        case ')': token = T_CLOSE; break;
        case '+': token = T_PLUS; break;
        case '-': token = T_MINUS; break;
        case '*': token = T_TIMES; break;
        case '/': token = T_SLASH; break;
        case '%': token = T_MOD; break;
        case '!': token = T_NOT; break;
        case '<':
        case '>':
            // Only the doubled forms exist; there are no comparisons.
            token = peek() == c ? (c == '<' ? T_SHL : T_SHR) : T_ERROR;
            if (token != T_ERROR) expresion++;
            break;
        case '^':
        case '|':
        case '&':
            token = c == '^' ? T_XOR : c == '|' ? T_OR : T_AND;
            if (peek() == c) expresion++;  // "^^", "||", "&&" mean the same
            break;
        default: token = T_ERROR;
    }
}

// Appends a postfix item; an expression that needs more than the array
// holds is an error.
void emit(int32_t code, double value = 0) {
    if (iexpres >= EXPRES_MAX) {
        failed = true;
        token = T_ERROR;
        return;
    }
    expres[iexpres++] = {code, value};
}

// Opens a nesting level; false (with the error token set) when too deep.
bool enter() {
    if (++nesting > EXPRES_MAX_NESTING) {
        failed = true;
        token = T_ERROR;
        return false;
    }
    return true;
}

void expres0();

void expres5() {
    if (token == T_OPEN) {
        if (!enter()) return;
        get_token();
        expres0();
        nesting--;
        if (token != T_CLOSE) {
            token = T_ERROR;
            return;
        }
        get_token();
    } else if (token == T_SQRT) {
        if (!enter()) return;
        get_token();
        expres5();
        nesting--;
        emit(T_SQRT);
    } else if (token == T_NUMBER) {
        emit(T_NUMBER, tnumero);
        get_token();
    } else {
        token = T_ERROR;
    }
}

void expres4() {
    int32_t op = token;
    if (op != T_PLUS && op != T_MINUS && op != T_NOT) return expres5();
    if (!enter()) return;
    get_token();
    expres4();
    nesting--;
    if (op == T_MINUS) emit(T_NEG);
    if (op == T_NOT) emit(T_NOT);
}

// One binary level: operand { operator operand }, left to right, each
// operator written after its two operands.
template <void (*operand)(), int32_t... ops>
void binary_level() {
    operand();
    while (((token == ops) || ...)) {
        int32_t op = token;
        get_token();
        operand();
        emit(op);
    }
}

void expres3() { binary_level<expres4, T_TIMES, T_SLASH, T_MOD>(); }
void expres2() { binary_level<expres3, T_PLUS, T_MINUS>(); }
void expres1() { binary_level<expres2, T_SHL, T_SHR>(); }
void expres0() { binary_level<expres1, T_XOR, T_OR, T_AND>(); }

// 32-bit integer of a double, by truncation; anything out of range
// (NaN too) gives the lowest integer.
int32_t to_int(double v) {
    if (v > -2147483649.0 && v < 2147483648.0) return int32_t(v);
    return INT32_MIN;
}

bool evaluar(double& out) {
    double stack[EXPRES_MAX];
    int n = 0;
    for (int32_t i = 0; i < iexpres; i++) {
        const ExprItem& it = expres[i];
        if (it.code == T_NUMBER) {
            stack[n++] = it.value;
            continue;
        }
        if (it.code == T_NEG || it.code == T_NOT || it.code == T_SQRT) {
            if (n < 1) return false;
            double& a = stack[n - 1];
            if (it.code == T_NEG) {
                a = -a;
            } else if (it.code == T_NOT) {
                a = ~to_int(a);
            } else {
                if (a < 0 || a >= 2147483648.0) return false;
                a = std::sqrt(a);
            }
            continue;
        }
        if (n < 2) return false;
        double b = stack[--n];
        double& a = stack[n - 1];
        int32_t x = to_int(a), y = to_int(b);
        switch (it.code) {
            case T_PLUS: a = a + b; break;
            case T_MINUS: a = a - b; break;
            case T_TIMES: a = a * b; break;
            case T_SLASH:
                if (b == 0) return false;
                a = a / b;
                break;
            case T_MOD:
                if (y == 0) return false;
                // In 64 bits, so the lowest integer mod -1 gives 0 rather
                // than a hardware trap.
                a = double(int64_t(x) % int64_t(y));
                break;
            case T_SHL: a = int32_t(uint32_t(x) << (y & 31)); break;
            case T_SHR: a = x >> (y & 31); break;
            case T_XOR: a = x ^ y; break;
            case T_OR: a = x | y; break;
            case T_AND: a = x & y; break;
            default: return false;
        }
    }
    if (n != 1) return false;
    out = stack[0];
    return true;
}

}  // namespace

int32_t calculate_text(const uint8_t* text, size_t length) {
    expresion = text;
    text_end = text + length;
    iexpres = 0;
    nesting = 0;
    failed = false;
    get_token();
    expres0();
    double v;
    if (failed || token != T_END || !evaluar(v)) return 0;
    return to_int(v);
}

void bi_calculate() {
    int32_t v = arg(0);
    // A text outside memory is one more error that gives 0.
    if (!is_char_value(v) && !valid_word(v)) {
        result(0);
        return;
    }
    StringRef s = string_ref(v, builtin_at());
    result(calculate_text(s.bytes, s.length));
}

}  // namespace qor
