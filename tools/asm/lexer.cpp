/*
 * Turns one source line into tokens: identifiers, 32-bit numbers in decimal, 0x hex or 0b binary,
 * quoted strings and character literals with backslash escapes, and punctuation, including the
 * doubled << and >>. tokenize_line dispatches on each token's first character to the read_
 * helpers. They advance the shared index past what they consume, and the first lexical error they
 * report ends the line. A ';' or '#' outside quotes starts a comment that runs to the end of the
 * line.
 */
#include "tools/asm/lexer.h"

namespace qor::asmtool {

namespace {

bool is_ident_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool is_ident_char(char c) { return is_ident_start(c) || (c >= '0' && c <= '9'); }

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // 99 marks a non-digit; it exceeds every base, so the callers' base and hex tests reject it.
    return 99;
}

// Reads a number starting at line[i]; words are 32 bits, so anything above
// 0xFFFFFFFF is refused here rather than silently truncated later.
bool read_number(std::string_view line, size_t& i, int64_t& value, std::string& error) {
    size_t start = i;
    int base = 10;
    if (line[i] == '0' && i + 1 < line.size() && (line[i + 1] == 'x' || line[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (line[i] == '0' && i + 1 < line.size() && (line[i + 1] == 'b' || line[i + 1] == 'B')) {
        base = 2;
        i += 2;
    }
    size_t digits_start = i;
    uint64_t v = 0;
    bool too_large = false;
    // Digits are consumed as identifier characters, so a trailing letter, as in 12ab, makes the
    // whole run one bad number instead of two tokens.
    while (i < line.size() && is_ident_char(line[i])) {
        int d = digit_value(line[i]);
        if (d >= base) {
            while (i < line.size() && is_ident_char(line[i])) i++;
            error = "bad number '" + std::string(line.substr(start, i - start)) + "'";
            return false;
        }
        v = v * base + d;
        // The flag stays set while the remaining digits are consumed, so the message quotes the
        // whole literal, e.g. 0x100000000.
        if (v > 0xFFFFFFFFull) too_large = true;
        i++;
    }
    // A bare prefix such as 0x with no digits after it is refused here.
    if (i == digits_start) {
        error = "bad number '" + std::string(line.substr(start, i - start)) + "'";
        return false;
    }
    if (too_large) {
        error = "number '" + std::string(line.substr(start, i - start)) + "' does not fit in 32 bits";
        return false;
    }
    value = int64_t(v);
    return true;
}

// Reads one character of a quoted literal at line[i], handling escapes.
bool read_quoted_char(std::string_view line, size_t& i, unsigned char& c, std::string& error) {
    // Expects i inside the line. A plain byte is taken as it is, and i moves one past it.
    if (line[i] != '\\') {
        c = static_cast<unsigned char>(line[i++]);
        return true;
    }
    if (i + 1 >= line.size()) {
        error = "unfinished escape sequence";
        return false;
    }
    char e = line[i + 1];
    i += 2;
    switch (e) {
        case 'n': c = '\n'; return true;
        case 't': c = '\t'; return true;
        case 'r': c = '\r'; return true;
        case '0': c = 0; return true;
        case '\\': c = '\\'; return true;
        case '\'': c = '\''; return true;
        case '"': c = '"'; return true;
        // Example: \x41 reads 4 and 1 and yields 4*16+1 = 65; i then sits after the two digits.
        case 'x': {
            int hi = i < line.size() ? digit_value(line[i]) : 99;
            int lo = i + 1 < line.size() ? digit_value(line[i + 1]) : 99;
            if (hi >= 16 || lo >= 16) {
                error = "\\x needs two hex digits";
                return false;
            }
            c = static_cast<unsigned char>(hi * 16 + lo);
            i += 2;
            return true;
        }
        default:
            error = std::string("unknown escape sequence '\\") + e + "'";
            return false;
    }
}

// Appends the decoded bytes to `text` and, on success, leaves i one past the closing quote.
bool read_string(std::string_view line, size_t& i, std::string& text, std::string& error) {
    i++;  // opening quote
    while (i < line.size() && line[i] != '"') {
        unsigned char c;
        if (!read_quoted_char(line, i, c, error)) return false;
        // The zero byte ends a string in the image; one inside would cut it.
        if (c == 0) {
            error = "a string cannot contain \\0";
            return false;
        }
        text.push_back(static_cast<char>(c));
    }
    if (i >= line.size()) {
        error = "unterminated string";
        return false;
    }
    i++;
    return true;
}

bool read_char(std::string_view line, size_t& i, int64_t& value, std::string& error) {
    i++;
    if (i >= line.size() || line[i] == '\'') {
        error = i >= line.size() ? "unterminated character literal" : "empty character literal";
        return false;
    }
    unsigned char c;
    if (!read_quoted_char(line, i, c, error)) return false;
    // After one character the next byte must be the closing quote, so 'ab' is refused.
    if (i >= line.size() || line[i] != '\'') {
        error = "character literal must hold one character (use \"...\" for strings)";
        return false;
    }
    i++;
    value = c;
    return true;
}

}  // namespace

bool tokenize_line(std::string_view line, std::vector<Token>& out, std::string& error) {
    out.clear();
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // before and at let the column be stamped only on a token this pass produced; whitespace
        // produces none.
        size_t before = out.size(), at = i;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            i++;
        } else if (c == ';' || c == '#') {
            break;
        } else if (is_ident_start(c)) {
            size_t s = i;
            while (i < line.size() && is_ident_char(line[i])) i++;
            out.push_back({TokenKind::Ident, std::string(line.substr(s, i - s))});
        } else if (c >= '0' && c <= '9') {
            Token t{TokenKind::Number, {}};
            size_t s = i;
            if (!read_number(line, i, t.value, error)) return false;
            t.text = std::string(line.substr(s, i - s));
            out.push_back(std::move(t));
        } else if (c == '"') {
            Token t{TokenKind::String, {}};
            if (!read_string(line, i, t.text, error)) return false;
            out.push_back(std::move(t));
        } else if (c == '\'') {
            Token t{TokenKind::Char, {}};
            if (!read_char(line, i, t.value, error)) return false;
            out.push_back(std::move(t));
        } else if ((c == '<' || c == '>') && i + 1 < line.size() && line[i + 1] == c) {
            out.push_back({TokenKind::Punct, std::string(2, c)});
            i += 2;
        } else if (std::string_view("+-*/%&|^~()[],=:.").find(c) != std::string_view::npos) {
            out.push_back({TokenKind::Punct, std::string(1, c)});
            i++;
        } else {
            error = std::string("unexpected character '") + c + "'";
            return false;
        }
        if (out.size() > before) out.back().column = int(at) + 1;
    }
    return true;
}

}  // namespace qor::asmtool
