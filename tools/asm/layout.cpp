// Placing everything: data from the first program word, then code, the
// string literals, the local template, and the process area after them.
#include <algorithm>

#include "runtime/image_layout.h"
#include "runtime/opcodes.h"
#include "tools/asm/assembler_impl.h"

namespace qor::asmtool {

namespace {

// Words a string variable of `capacity` characters needs after its marker.
int64_t string_words(int64_t capacity) { return capacity / 4 + 1; }

// Text bytes are packed four to a word, plus room for the terminating zero. A 5-byte literal needs
// 5/4+1 = 2 words; an 8-byte one needs 3.
int64_t literal_words(const std::string& text) { return int64_t(text.size()) / 4 + 1; }

}  // namespace

bool Assembler::advance(int64_t words, int line) {
    // end_ is advanced before the check, so it keeps growing past the limit. too_large_ limits the
    // error to the first overflow and makes layout_statements stop early.
    end_ += words;
    if (end_ <= MAX_IMAGE_WORDS) return true;
    if (!too_large_) error(line, "the program grows past " + std::to_string(MAX_IMAGE_WORDS) + " words");
    too_large_ = true;
    return false;
}

// The raw form and the generated layout exclude each other's statements.
void Assembler::check_form() {
    // With .header, every generated-layout statement and every literal is reported, and the
    // top-level block checks are skipped.
    if (prog_.has_header) {
        for (auto& [line, what] : prog_.layout_lines)
            error(line, "'" + what + "' cannot be used with .header");
        for (size_t i = 0; i < prog_.literals.texts.size(); i++)
            error(prog_.literals.first_line[i], "string literals cannot be used with .header");
        return;
    }
    for (const Statement& s : prog_.top) {
        switch (s.kind) {
            case Statement::Label: error(s.line, "label '" + s.label + "' outside a block"); break;
            case Statement::Org: error(s.line, "'.org' needs .header"); break;
            case Statement::Instruction: error(s.line, "instruction outside a block"); break;
            default: error(s.line, "data outside a block"); break;
        }
    }
    bool has_program = false;
    for (const Block& b : prog_.blocks) has_program |= b.kind == Block::Program;
    if (!has_program) error(prog_.line_count > 0 ? prog_.line_count : 1, "no 'program' block");
}

// Gives each placed declaration consecutive words from `next` in source order and leaves `next`
// one past the last. A string first takes a marker word, so its symbol's value is the word after
// the marker.
void Assembler::layout_data(std::vector<DataItem>& items, int scope, SymKind kind, int64_t& next) {
    scope_ = scope;
    for (DataItem& d : items) {
        // A declaration that clashed with an earlier one has no symbol of its own.
        Symbol* s = own_symbol(d.name);
        // The symbol's kind must match this list (strings have their own kind), and a known symbol
        // is already placed, so no item is placed twice.
        if (!s || s->kind != (d.is_string ? SymKind::String : kind) || s->line != d.line || s->known) continue;
        int64_t words = 1, capacity = 0;
        if (d.is_string) {
            // A size that does not evaluate falls back to 1, so placement continues past the bad
            // declaration.
            if (!eval_size(*d.size, d.line, 1, capacity)) capacity = 1;
            if (capacity > 0x100000) {
                error(d.line, "string capacity " + std::to_string(capacity) + " is above 1048576");
                capacity = 1;
            }
            if (int64_t(d.text.size()) > capacity)
                error(d.line, "initial text of '" + d.name + "' is longer than its capacity " + std::to_string(capacity));
            next++;  // the marker word
            // Example: capacity 10 gives 10/4+1 = 3 words after the marker, so 4 words in all.
            words = string_words(capacity);
        } else if (d.size && !eval_size(*d.size, d.line, 1, words)) {
            words = 1;
        }
        if (int64_t(d.values.size()) > words)
            error(d.line, "'" + d.name + "' has " + std::to_string(d.values.size()) + " initial values for " +
                              std::to_string(words) + " word" + (words == 1 ? "" : "s"));
        s->value = next;
        s->words = words;
        s->capacity = capacity;
        s->known = true;
        next += words;
        if (next > MAX_IMAGE_WORDS && !too_large_) {
            error(d.line, "the program grows past " + std::to_string(MAX_IMAGE_WORDS) + " words");
            too_large_ = true;
        }
    }
}

// Records each statement's address at the current end_. Instructions take one word plus their
// operand count, .word takes one word per value, .zero takes its count, and .org takes the gap up
// to its target.
void Assembler::layout_statements(std::vector<Statement>& body, int scope) {
    scope_ = scope;
    for (Statement& s : body) {
        if (too_large_) return;
        s.address = end_;
        switch (s.kind) {
            case Statement::Label:
                // Only a label symbol not yet placed is set, so a label defined twice keeps the
                // first address.
                if (Symbol* sym = own_symbol(s.label); sym && sym->kind == SymKind::Label && !sym->known) {
                    sym->value = end_;
                    sym->known = true;
                }
                break;
            case Statement::Instruction: advance(1 + opcode_info(uint32_t(s.opcode)).operands, s.line); break;
            case Statement::Words: advance(int64_t(s.operands.size()), s.line); break;
            case Statement::Zero: {
                int64_t n;
                if (eval_size(*s.operands[0], s.line, 0, n)) advance(n, s.line);
                break;
            }
            case Statement::Org: {
                int64_t to;
                if (!eval_size(*s.operands[0], s.line, 0, to)) break;
                // An .org behind end_ is reported and places nothing; an .org exactly at end_ adds
                // zero words.
                if (to < end_)
                    error(s.line, "'.org " + std::to_string(to) + "' is behind the current word " + std::to_string(end_));
                else
                    advance(to - end_, s.line);
                break;
            }
        }
    }
}

// Entry: TYPE c, [NOP for a function], PARAMS n, the parameter stores,
// then PRIVDATA e with the private initial values (PRIVSKIP over private
// words holding parameters); then the body.
void Assembler::layout_block(size_t b) {
    // Places the block's entry symbol at its first word, reserves the whole entry sequence, then
    // lays out the body after it.
    Block& block = prog_.blocks[b];
    scope_ = int(b + 1);
    Symbol* entry = own_symbol(block.name);
    if (entry && entry->kind == SymKind::Entry && entry->block == int(b)) {
        entry->value = end_;
        entry->known = true;
    }
    // TYPE and PARAMS take two words each, plus one for a function's NOP. Each parameter store
    // adds two words for a local parameter and three for other kinds.
    int64_t words = 2 + (block.kind == Block::Function) + 2;
    for (const ExprPtr& p : block.params) {
        std::string err;
        ParamKind kind = param_kind(*p, err);
        if (kind == ParamKind::Bad) error(block.line, err);
        words += kind == ParamKind::Local ? 2 : 3;
    }
    words += private_words(private_area(b, true));
    // If the entry sequence already overflows the image, the body is not laid out.
    if (!advance(words, block.line)) return;
    layout_statements(block.body, int(b + 1));
}

// Parameters are stored before the privates are initialised, so the
// private words that receive one are skipped rather than overwritten.
PrivateArea Assembler::private_area(size_t b, bool report) {
    // Collects the block's private words, indexed from public_count_, with their initial-value
    // expressions. It then marks the words that receive a parameter and groups the words into
    // alternating runs to initialise or skip.
    const Block& block = prog_.blocks[b];
    scope_ = int(b + 1);
    PrivateArea area;
    for (const DataItem& d : block.privates) {
        Symbol* s = own_symbol(d.name);
        if (!s || s->kind != SymKind::PrivateLocal || s->line != d.line || !s->known) continue;
        size_t first = size_t(s->value - public_count_);
        // Words no declaration covers stay null, meaning they have no initial value.
        area.values.resize(first + size_t(s->words), nullptr);
        area.lines.resize(area.values.size(), d.line);
        for (size_t i = 0; i < d.values.size() && i < size_t(s->words); i++) area.values[first + i] = d.values[i].get();
    }
    std::vector<bool> param(area.values.size(), false);
    for (const ExprPtr& p : block.params) {
        Symbol fixed;
        Symbol* s = lookup(p->name, fixed);
        int64_t offset;
        std::string err;
        // Parameters that name anything but a private local, or that do not evaluate, mark no word
        // here.
        if (!s || s->kind != SymKind::PrivateLocal || !evaluate(*p, *this, offset, err)) continue;
        scope_ = int(b + 1);
        size_t k = size_t(offset - public_count_);
        if (k >= param.size()) continue;
        param[k] = true;
        if (report && area.values[k])
            error(area.lines[k], "private '" + name_text(*p) + "' receives a parameter and cannot have an initial value");
    }
    for (size_t k = 0; k < param.size(); k++) {
        // Example: five private words with a parameter at word 2 give the runs init 0..1, skip 2,
        // init 3..4.
        if (area.runs.empty() || area.runs.back().skip != param[k]) area.runs.push_back({param[k], int64_t(k), 0});
        area.runs.back().count++;
    }
    // A trailing skip run is dropped because no word after it needs initialising. With the
    // parameter at word 4 of 5, only the run for words 0..3 remains.
    if (!area.runs.empty() && area.runs.back().skip) area.runs.pop_back();
    return area;
}

int64_t Assembler::private_words(const PrivateArea& area) const {
    int64_t words = 0;
    // For the five-word example: 2+2, then 2, then 2+2, so 10 words.
    for (const PrivateRun& r : area.runs) words += r.skip ? 2 : 2 + r.count;
    return words;
}

void Assembler::layout_raw() {
    end_ = H_IMAGE_BYTES;  // the header line gives words 0..8
    // Literals were refused by check_form; address 0 avoids a second message.
    literal_addr_.assign(prog_.literals.texts.size(), 0);
    layout_statements(prog_.top, 0);
    // A raw program holding only the header's words is refused.
    if (end_ <= H_IMAGE_BYTES) error(prog_.header_line, "the program has no words after the header");
}

void Assembler::layout() {
    if (prog_.has_header) return layout_raw();
    int64_t next = FIRST_PROGRAM_WORD;
    layout_data(prog_.globals, 0, SymKind::Global, next);
    end_ = next;
    // Public locals are numbered after the fixed process-record words, in process-record offsets
    // rather than image words.
    public_count_ = FIXED_LOCAL_WORDS;
    layout_data(prog_.locals, 0, SymKind::PublicLocal, public_count_);
    for (size_t b = 0; b < prog_.blocks.size(); b++) {
        // Every block's privates start at the same offset after the publics, so blocks reuse those
        // offsets, and private_count_ keeps the largest block's count.
        int64_t offset = public_count_;
        layout_data(prog_.blocks[b].privates, int(b + 1), SymKind::PrivateLocal, offset);
        private_count_ = std::max(private_count_, offset - public_count_);
    }
    for (size_t b = 0; b < prog_.blocks.size(); b++) layout_block(b);
    for (const std::string& text : prog_.literals.texts) {
        literal_addr_.push_back(end_);
        // literal_addr_ has just grown by one, so size()-1 indexes the current literal's first
        // line.
        advance(literal_words(text), prog_.literals.first_line[literal_addr_.size() - 1]);
    }
    template_addr_ = end_;
    // The template holds one word per public local, the fixed words included, and the process area
    // begins right after it.
    advance(public_count_, prog_.line_count);
    process_area_ = end_;
}

}  // namespace qor::asmtool
