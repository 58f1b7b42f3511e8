// Splits one line of assembler source into tokens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor::asmtool {

enum class TokenKind { Ident, Number, Char, String, Punct };

struct Token {
    TokenKind kind;
    std::string text;   // identifier, punctuation ("<<" or one character), string bytes
    int64_t value = 0;  // numbers and character literals
    int column = 0;     // 1-based column of its first character
};

// Tokenizes `line` up to its comment (';' or '#' outside quotes).
// On a lexical error returns false and describes it in `error`.
bool tokenize_line(std::string_view line, std::vector<Token>& out, std::string& error);

}  // namespace qor::asmtool
