/*
 * Parses assembler source into a SourceProgram. parse_source splits the text on newlines,
 * tokenizes each line and hands the non-empty token lists to LineParser; a line with a lexical
 * error is reported and skipped. LineParser keeps the open block index across lines, so labels,
 * instructions and data directives go into that block's body or, outside blocks, into the
 * top-level statements. Declarations, constants, inits, block parameters and raw .header words are
 * kept as unevaluated expressions for layout. Statements that only the generated layout allows are
 * noted in layout_lines, so they can be refused when .header is also present.
 */
#include <strings.h>

#include "library/builtin_names.h"
#include "runtime/opcodes.h"
#include "tools/asm/checks.h"
#include "tools/asm/source_model.h"

namespace qor::asmtool {

// A key's position in this list is its header word's index; header() matches keys
// case-insensitively against it.
const char* const kHeaderKeys[RAW_HEADER_WORDS] = {
    "flags", "start_ip", "local_template", "max_processes", "word4",
    "private_count", "public_count", "word7", "process_area",
};

namespace {

// Case-insensitive, so keywords, directives and header keys match in any letter case.
bool same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

class LineParser {
public:
    LineParser(SourceProgram& prog, Diagnostics& diags) : prog_(prog), diags_(diags) {}

    void line(int number, const std::vector<Token>& tokens);
    void finish();

private:
    SourceProgram& prog_;
    Diagnostics& diags_;
    int line_ = 0;
    int block_ = -1;  // index of the open block, -1 outside blocks
    bool seen_program_ = false;
    bool seen_max_processes_ = false;

    void error(const std::string& message) { diags_.push_back({line_, message}); }
    bool expect_end(TokenCursor& c);
    Block& open_block() { return prog_.blocks[size_t(block_)]; }
    std::vector<Statement>& statements() { return block_ >= 0 ? open_block().body : prog_.top; }
    // The recorded line and name are what Assembler::check_form reports when the source also uses
    // .header.
    void layout_only(const std::string& what) { prog_.layout_lines.push_back({line_, what}); }
    bool outside_block(const char* what);

    void statement(TokenCursor& c);
    void directive(TokenCursor& c);
    void instruction(TokenCursor& c, int opcode);
    void declaration(TokenCursor& c, const std::string& keyword);
    void data_items(TokenCursor& c, std::vector<DataItem>& out, bool strings);
    void constant(TokenCursor& c);
    void init(TokenCursor& c);
    void block_start(TokenCursor& c, Block::Kind kind, const std::string& keyword);
    void block_end(TokenCursor& c);
    void header(TokenCursor& c);
    bool value_list(TokenCursor& c, std::vector<ExprPtr>& out);
};

bool LineParser::expect_end(TokenCursor& c) {
    if (c.at_end()) return true;
    // Only the first leftover token is reported; a string token is named generically, since its
    // text holds decoded bytes.
    const Token& t = *c.peek();
    error("unexpected " + (t.kind == TokenKind::String ? std::string("string") : "'" + t.text + "'") +
          " at end of line");
    return false;
}

bool LineParser::outside_block(const char* what) {
    if (block_ < 0) return true;
    error(std::string("'") + what + "' is not allowed inside a block");
    return false;
}

void LineParser::line(int number, const std::vector<Token>& tokens) {
    line_ = number;
    TokenCursor c{tokens};
    // A label may stand alone or in front of a statement.
    bool local = c.is_punct(".");
    // For a local label the name is the second token and the colon the third. For example, `.loop:
    // add` pushes the label .loop and leaves pos on add.
    const Token* name = c.peek(local ? 1 : 0);
    if (name && name->kind == TokenKind::Ident && c.is_punct(":", local ? 2 : 1)) {
        Statement s;
        s.kind = Statement::Label;
        s.line = line_;
        s.label = (local ? "." : "") + name->text;
        s.column = c.tokens[0].column;
        statements().push_back(std::move(s));
        c.pos += local ? 3 : 2;
    }
    if (!c.at_end()) statement(c);
}

void LineParser::statement(TokenCursor& c) {
    if (c.is_punct(".")) return directive(c);
    const Token& t = *c.peek();
    if (t.kind != TokenKind::Ident) {
        error("expected an instruction or declaration, found '" + t.text + "'");
        return;
    }
    // Keywords are tried before opcode names, so a keyword never reads as an instruction. The
    // lowercase literal, not the source text, is passed on, so declaration() can compare with ==.
    for (const char* k : {"const", "global", "local", "string", "init", "private", "program",
                          "process", "function", "end"}) {
        if (same(t.text, k)) {
            c.pos++;
            return declaration(c, k);
        }
    }
    int opcode = opcode_by_name(t.text.c_str());
    if (opcode < 0) {
        error("unknown instruction '" + t.text + "'");
        return;
    }
    c.pos++;
    instruction(c, opcode);
}

bool LineParser::value_list(TokenCursor& c, std::vector<ExprPtr>& out) {
    do {
        std::string err;
        ExprPtr v = parse_value(c, prog_.literals, line_, err);
        if (!v) {
            error(err);
            return false;
        }
        out.push_back(std::move(v));
    } while (c.accept(","));
    return expect_end(c);
}

void LineParser::instruction(TokenCursor& c, int opcode) {
    const OpcodeInfo& info = opcode_info(uint32_t(opcode));
    Statement s;
    s.line = line_;
    s.column = c.tokens[c.pos - 1].column;
    s.opcode = opcode;
    // The remaining tokens are joined without spaces, so `load_pcm / wav` and `load_pcm/wav` both
    // look up load_pcm/wav. The lookup is tried only when the first operand is an identifier.
    if ((opcode == OP_CALLB || opcode == OP_CALLBD) && !c.at_end()) {
        // Built-in names may contain a slash ("load_pcm/wav"): match the raw text.
        std::string joined;
        for (size_t i = c.pos; i < c.tokens.size(); i++) joined += c.tokens[i].text;
        if (c.peek()->kind == TokenKind::Ident) s.builtin = builtin_by_name(joined.c_str());
    }
    // A recognised built-in consumes the rest of the line and counts as one operand in the check
    // below.
    if (s.builtin >= 0) {
        c.pos = c.tokens.size();
    } else if (!c.at_end() && !value_list(c, s.operands)) {
        return;
    }
    // Example: an opcode taking 2 operands given only `x` finds 1, reports the mismatch, and the
    // statement is not added.
    if (int(s.operands.size()) + (s.builtin >= 0) != info.operands) {
        int found = int(s.operands.size()) + (s.builtin >= 0);
        error(std::string(info.name) + " takes " + std::to_string(info.operands) + " operand" +
              (info.operands == 1 ? "" : "s") + ", found " + std::to_string(found));
        return;
    }
    statements().push_back(std::move(s));
}

void LineParser::directive(TokenCursor& c) {
    c.pos++;
    const Token* t = c.peek();
    if (!t || t->kind != TokenKind::Ident) {
        error("expected a directive name after '.'");
        return;
    }
    std::string name = t->text;
    c.pos++;
    if (same(name, "word")) {
        Statement s;
        s.kind = Statement::Words;
        s.line = line_;
        // .word with no values is refused and adds no statement.
        if (c.at_end()) return error(".word needs at least one value");
        if (value_list(c, s.operands)) statements().push_back(std::move(s));
    } else if (same(name, "zero") || same(name, "org")) {
        Statement s;
        s.kind = same(name, "zero") ? Statement::Zero : Statement::Org;
        s.line = line_;
        // .org is accepted only at top level, where check_form then requires .header.
        if (s.kind == Statement::Org && block_ >= 0) return error("'.org' is not allowed inside a block");
        std::string err;
        ExprPtr n = parse_expression(c, err);
        if (!n) return error(err);
        if (!expect_end(c)) return;
        s.operands.push_back(std::move(n));
        statements().push_back(std::move(s));
    } else if (same(name, "header")) {
        if (outside_block(".header")) header(c);
    } else if (same(name, "allow")) {
        // Silences the named flow checks for the whole file.
        do {
            const Token* t = c.peek();
            if (!t || t->kind != TokenKind::Ident) return error(".allow needs the name of a check");
            if (!is_check_name(t->text)) return error("unknown check '" + t->text + "'" + " (" + check_names() + ")");
            prog_.allowed.push_back(t->text);
            c.pos++;
        } while (c.accept(","));
        if (expect_end(c)) layout_only(".allow");  // the raw form is not checked
    } else if (same(name, "trace") || same(name, "ignore_errors")) {
        if (!outside_block(same(name, "trace") ? ".trace" : ".ignore_errors") || !expect_end(c)) return;
        (same(name, "trace") ? prog_.trace : prog_.ignore_errors) = true;
        layout_only("." + name);
    } else if (same(name, "max_processes")) {
        if (!outside_block(".max_processes")) return;
        // A second .max_processes is refused, keeping the first expression and its line.
        if (seen_max_processes_) return error("'.max_processes' is given twice");
        std::string err;
        ExprPtr n = parse_expression(c, err);
        if (!n) return error(err);
        if (!expect_end(c)) return;
        seen_max_processes_ = true;
        prog_.max_processes = std::move(n);
        prog_.max_processes_line = line_;
        layout_only(".max_processes");
    } else {
        error("unknown directive '." + name + "'");
    }
}

// .header key=value ... : the nine header words of the raw form.
void LineParser::header(TokenCursor& c) {
    if (prog_.has_header) return error("'.header' is given twice");
    // Marked present before the keys are read, so a later .header is refused even if this one has
    // errors.
    prog_.has_header = true;
    prog_.header_line = line_;
    // Keys may come in any order, with or without commas between pairs. Each key may appear once,
    // and the first bad pair stops reading the line.
    while (!c.at_end()) {
        const Token* key = c.peek();
        if (key->kind != TokenKind::Ident || !c.is_punct("=", 1))
            return error("expected key=value in .header");
        int k = 0;
        while (k < RAW_HEADER_WORDS && !same(key->text, kHeaderKeys[k])) k++;
        if (k == RAW_HEADER_WORDS) return error("unknown .header key '" + key->text + "'");
        if (prog_.header[k]) return error(".header key '" + key->text + "' is given twice");
        c.pos += 2;
        std::string err;
        prog_.header[k] = parse_expression(c, err);
        if (!prog_.header[k]) return error(err);
        c.accept(",");
    }
}

void LineParser::declaration(TokenCursor& c, const std::string& keyword) {
    if (keyword == "const") return constant(c);
    if (keyword == "end") return block_end(c);
    if (keyword == "program") return block_start(c, Block::Program, keyword);
    if (keyword == "process") return block_start(c, Block::Process, keyword);
    if (keyword == "function") return block_start(c, Block::Function, keyword);
    // private is the one declaration accepted only inside a block; the remaining ones here are
    // accepted only outside.
    if (keyword == "private") {
        if (block_ < 0) return error("'private' is only allowed inside a block");
        layout_only("private");
        return data_items(c, open_block().privates, false);
    }
    if (!outside_block(keyword.c_str())) return;
    layout_only(keyword);
    if (keyword == "init") return init(c);
    // string declarations go to the globals with is_string set, local goes to the locals, and
    // global goes to the globals.
    data_items(c, keyword == "local" ? prog_.locals : prog_.globals, keyword == "string");
}

// name [= value] | name[n] [= v, v, ...] | string name[cap] [= "text"],
// separated by commas; an array with values ends the line.
void LineParser::data_items(TokenCursor& c, std::vector<DataItem>& out, bool strings) {
    do {
        const Token* t = c.peek();
        if (!t || t->kind != TokenKind::Ident) return error("expected a name to declare");
        DataItem item;
        item.name = t->text;
        item.line = line_;
        item.is_string = strings;
        c.pos++;
        std::string err;
        // The size stays an unevaluated expression; a name without one takes one word in layout.
        if (c.accept("[")) {
            item.size = parse_expression(c, err);
            if (!item.size) return error(err);
            if (!c.accept("]")) return error("expected ']' after the size of '" + item.name + "'");
        } else if (strings) {
            return error("string '" + item.name + "' needs a capacity: string " + item.name + "[n]");
        }
        if (c.accept("=")) {
            if (strings) {
                const Token* s = c.peek();
                if (!s || s->kind != TokenKind::String)
                    return error("string '" + item.name + "' takes a \"text\" as initial value");
                item.text = s->text;
                c.pos++;
            } else if (item.size) {
                // Kept even when a value is bad, so its uses do not add
                // "unknown name" errors to the one reported here.
                value_list(c, item.values);
                out.push_back(std::move(item));
                return;
            } else {
                // A scalar takes a single value, so a comma after it starts the next name: `a = 1,
                // b` declares two items.
                ExprPtr v = parse_value(c, prog_.literals, line_, err);
                if (!v) return error(err);
                item.values.push_back(std::move(v));
            }
        }
        out.push_back(std::move(item));
    } while (c.accept(","));
    expect_end(c);
}

void LineParser::constant(TokenCursor& c) {
    const Token* t = c.peek();
    if (!t || t->kind != TokenKind::Ident || !c.is_punct("=", 1))
        return error("expected: const NAME = value");
    ConstItem k;
    k.name = t->text;
    k.line = line_;
    c.pos += 2;
    std::string err;
    k.value = parse_expression(c, err);
    if (!k.value) return error(err);
    if (!expect_end(c)) return;
    prog_.consts.push_back(std::move(k));
}

void LineParser::init(TokenCursor& c) {
    InitItem item;
    item.line = line_;
    std::string err;
    item.target = parse_expression(c, err);
    if (!item.target) return error(err);
    if (item.target->kind != Expr::Name) return error("'init' needs a name: init NAME = value, ...");
    if (!c.accept("=")) return error("expected '=' after the name in 'init'");
    if (value_list(c, item.values)) prog_.inits.push_back(std::move(item));
}

void LineParser::block_start(TokenCursor& c, Block::Kind kind, const std::string& keyword) {
    layout_only(keyword);
    // An unclosed block is reported and closed here, so the new block starts at top level and the
    // old one never gets its end line set.
    if (block_ >= 0) {
        error("'" + keyword + "' inside '" + open_block().name + "' (missing 'end' at line " +
              std::to_string(open_block().line) + "?)");
        block_ = -1;
    }
    const Token* t = c.peek();
    if (!t || t->kind != TokenKind::Ident) return error("expected a name after '" + keyword + "'");
    prog_.blocks.push_back(Block{});
    Block& b = prog_.blocks.back();
    b.kind = kind;
    b.name = t->text;
    b.line = line_;
    // The block is open from here on, so even if the rest of this line has errors, the following
    // lines still go into its body.
    block_ = int(prog_.blocks.size() - 1);
    c.pos++;
    if (kind == Block::Program) {
        if (seen_program_) error("a second 'program' block ('" + b.name + "')");
        seen_program_ = true;
    }
    if (c.accept("(")) {
        if (kind == Block::Program) return error("the program block takes no parameters");
        if (!c.accept(")")) {
            do {
                std::string err;
                ExprPtr p = parse_expression(c, err);
                if (!p) return error(err);
                // A parameter must be a plain name, not a local label starting with '.'.
                if (p->kind != Expr::Name || p->name[0] == '.')
                    return error("a parameter must name a local, a global or a string");
                b.params.push_back(std::move(p));
            } while (c.accept(","));
            if (!c.accept(")")) return error("expected ')' after the parameters");
        }
    }
    expect_end(c);
}

void LineParser::block_end(TokenCursor& c) {
    if (block_ < 0) return error("'end' without a block");
    open_block().end_line = line_;
    // statement() moved pos past 'end', so pos-1 is that keyword's token and column.
    open_block().end_column = c.tokens[c.pos - 1].column;
    block_ = -1;
    expect_end(c);
}

void LineParser::finish() {
    if (block_ >= 0) {
        // The error is placed on the block's opening line, since there is no end line to point to.
        line_ = open_block().line;
        error("'" + open_block().name + "' has no 'end'");
    }
}

}  // namespace

void parse_source(const std::string& text, SourceProgram& out, Diagnostics& diags) {
    LineParser parser(out, diags);
    std::vector<Token> tokens;
    size_t start = 0;
    int number = 0;
    while (start < text.size()) {
        // A last line without a newline is still read, while a trailing newline adds no empty
        // line, so line_count is the number of lines seen and 0 for empty text.
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        number++;
        std::string err;
        if (!tokenize_line(std::string_view(text).substr(start, nl - start), tokens, err))
            diags.push_back({number, err});
        else if (!tokens.empty())
            parser.line(number, tokens);
        start = nl + 1;
    }
    out.line_count = number;
    parser.finish();
}

}  // namespace qor::asmtool
