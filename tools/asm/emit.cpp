// Writing the words: header, data, code with its generated prologues,
// string literals and the local template.
#include <algorithm>
#include <initializer_list>

#include "runtime/image_layout.h"
#include "runtime/opcodes.h"
#include "tools/asm/assembler_impl.h"

namespace qor::asmtool {

namespace {

// Packs `text` and its zero byte into words from `addr`, little-endian.
void put_text(std::vector<int32_t>& image, int64_t addr, const std::string& text) {
    // Each character is ORed into its byte of the word. For example, in "abcde" the 'e' (i=4)
    // lands in the low byte of word addr+1. No terminator is written: the zero byte comes from the
    // image, which is assigned all zeros before anything is emitted.
    for (size_t i = 0; i < text.size(); i++) {
        int32_t& w = image[size_t(addr) + i / 4];
        w = int32_t(uint32_t(w) | uint32_t(uint8_t(text[i])) << (8 * (i % 4)));
    }
}

}  // namespace

// The value is stored as its low 32 bits, so 0xFFFFFFFF and -1 give the same word. An address
// outside the image is not written, but the call still returns true.
bool Assembler::put(int64_t addr, int64_t value, int line) {
    if (!fits_word(value)) {
        error(line, "value " + std::to_string(value) + " does not fit in 32 bits");
        return false;
    }
    if (addr >= 0 && size_t(addr) < image_.size()) image_[size_t(addr)] = int32_t(uint32_t(value));
    return true;
}

// Initial values of declared data; `base` turns a symbol's value into the
// image address of its first word (0 for globals, the template for locals).
void Assembler::emit_data(const std::vector<DataItem>& items, int scope, int64_t base) {
    // scope_ picks the scope that own_symbol searches, so locals and globals with the same name
    // resolve to their own declarations.
    scope_ = scope;
    for (const DataItem& d : items) {
        Symbol* s = own_symbol(d.name);
        // Items are skipped when the symbol is absent, when it belongs to a declaration on another
        // line (a clashing duplicate), or when its value is not known.
        if (!s || s->line != d.line || !s->known) continue;
        if (d.is_string) {
            // A string's marker is the word just before the symbol's address and holds the
            // capacity minus one, so a capacity of 16 stores 15. For globals, emit() writes the
            // text itself later.
            put(base + s->value - 1, int64_t(STRING_MARKER | uint32_t(s->capacity - 1)), d.line);
            continue;
        }
        // Values beyond the symbol's word count are ignored. Missing values leave the zeros
        // already in the image.
        for (size_t i = 0; i < d.values.size() && int64_t(i) < s->words; i++) {
            int64_t v;
            if (eval(*d.values[i], d.line, v)) put(base + s->value + int64_t(i), v, d.line);
        }
    }
}

void Assembler::emit_inits() {
    scope_ = 0;
    for (const InitItem& item : prog_.inits) {
        const Expr& t = *item.target;
        Symbol fixed;
        // `fixed` gives lookup somewhere to build a symbol for a built-in name; `s` may point to
        // it.
        Symbol* s = lookup(t.name, fixed);
        int64_t where;
        // eval reports its own failures. Only an unknown name needs a message here.
        if (!s || !eval(t, item.line, where)) {
            if (!s) error(item.line, "unknown name '" + t.name + "'");
            continue;
        }
        int64_t base;
        switch (s->kind) {
            case SymKind::Global:
            case SymKind::FixedGlobal: base = 0; break;
            case SymKind::PublicLocal:
            // The target's value is an offset for locals, so template_addr_ turns it into an image
            // address.
            case SymKind::FixedLocal: base = template_addr_; break;
            default:
                error(item.line, "'init' sets global words and public locals, not '" + t.name + "'");
                continue;
        }
        // room is the number of words from the target to the end of the symbol. For a symbol at 20
        // with 4 words, a target of 22 gives room 2, and three values are rejected.
        int64_t room = s->value + s->words - where;
        if (int64_t(item.values.size()) > room) {
            error(item.line, "'init' gives " + std::to_string(item.values.size()) + " values where '" +
                                 name_text(t) + "' has " + std::to_string(room) + " word" + (room == 1 ? "" : "s"));
            continue;
        }
        for (size_t i = 0; i < item.values.size(); i++) {
            int64_t v;
            if (eval(*item.values[i], item.line, v)) put(base + where + int64_t(i), v, item.line);
        }
    }
}

void Assembler::emit_statements(const std::vector<Statement>& body, int scope) {
    for (const Statement& s : body) {
        scope_ = scope;  // a const evaluated on the way may have switched it
        switch (s.kind) {
            case Statement::Label: break;
            case Statement::Instruction: {
                // Each instruction records its start address and source line for the map.
                if (map_) map_->lines.push_back({end_, s.line});
                put(end_, s.opcode, s.line);
                // A built-in already resolved to its number is written as the one operand, and the
                // operand expressions are not used.
                if (s.builtin >= 0) {
                    put(end_ + 1, s.builtin, s.line);
                } else {
                    for (size_t i = 0; i < s.operands.size(); i++) {
                        int64_t v;
                        std::string err;
                        // evaluate is called directly, not eval, so that for CALLB/CALLBD an
                        // "unknown name" message can be reworded as an unknown built-in before it
                        // is reported.
                        if (evaluate(*s.operands[i], *this, v, err)) {
                            put(end_ + 1 + int64_t(i), v, s.line);
                            continue;
                        }
                        const Expr& e = *s.operands[i];
                        bool builtin = s.opcode == OP_CALLB || s.opcode == OP_CALLBD;
                        if (builtin && e.kind == Expr::Name && err.rfind("unknown name", 0) == 0)
                            err = "unknown built-in '" + e.name + "'";
                        error(s.line, err);
                    }
                }
                // The address advances by the opcode table's operand count, not by how many
                // operands succeeded, so later addresses match the layout even after errors.
                end_ += 1 + opcode_info(uint32_t(s.opcode)).operands;
                break;
            }
            case Statement::Words:
                if (map_) map_->lines.push_back({end_, s.line});
                for (const ExprPtr& e : s.operands) {
                    int64_t v;
                    if (eval(*e, s.line, v)) put(end_, v, s.line);
                    // The word is counted even when evaluation fails, so following words stay at
                    // their laid-out addresses.
                    end_++;
                }
                break;
            case Statement::Zero:
            case Statement::Org: {
                // Sizes were checked by the layout; the words are zero already.
                int64_t n;
                std::string err;
                if (!evaluate(*s.operands[0], *this, n, err)) break;
                // Zero moves forward by n words. Org moves to address n but never backwards.
                end_ = s.kind == Statement::Zero ? end_ + n : std::max(end_, n);
                break;
            }
        }
    }
}

void Assembler::emit_block(size_t b) {
    const Block& block = prog_.blocks[b];
    // Block b has scope b+1; scope 0 is the global scope.
    scope_ = int(b + 1);
    Symbol* entry = own_symbol(block.name);
    if (!entry || entry->block != int(b)) return;  // a clashing name: reported already
    end_ = entry->value;
    if (map_) map_->lines.push_back({end_, block.line});  // the generated entry
    // op writes an opcode and its operands at end_, advancing end_ past each word.
    auto op = [&](Opcode code, std::initializer_list<int64_t> operands) {
        put(end_++, code, block.line);
        for (int64_t v : operands) put(end_++, v, block.line);
    };
    // The TYPE operand is b+1, the same number as the block's scope.
    op(OP_TYPE, {int64_t(b + 1)});
    // The interpreter recognises a function by a zero word right after TYPE.
    if (block.kind == Block::Function) op(OP_NOP, {});
    // Each parameter then takes two words (PARAML) or three (PUSH plus PARAM/SPARAM). A bad
    // parameter reserves three words so the layout's addresses still hold.
    op(OP_PARAMS, {int64_t(block.params.size())});
    for (const ExprPtr& p : block.params) {
        std::string err;
        ParamKind kind = param_kind(*p, err);
        int64_t where = 0;
        // eval may switch scope_ while it evaluates consts, so the block's scope is restored after
        // it.
        if (kind != ParamKind::Bad && !eval(*p, block.line, where)) kind = ParamKind::Bad;
        scope_ = int(b + 1);
        switch (kind) {
            case ParamKind::Local: op(OP_PARAML, {where}); break;
            case ParamKind::Global:
                op(OP_PUSH, {where});
                op(OP_PARAM, {});
                break;
            case ParamKind::String:
                op(OP_PUSH, {where});
                op(OP_SPARAM, {});
                break;
            case ParamKind::Bad: end_ += 3; break;  // reported by the layout
        }
    }
    // A skip run is one PRIVSKIP. A data run is PRIVDATA followed by its values, with an operand
    // pointing just past them. With end_=100 and 3 values, the operand is 105 and the values fill
    // 102..104.
    PrivateArea area = private_area(b, false);
    for (const PrivateRun& run : area.runs) {
        if (run.skip) {
            op(OP_PRIVSKIP, {run.count});
            continue;
        }
        op(OP_PRIVDATA, {end_ + 2 + run.count});
        for (int64_t k = run.first; k < run.first + run.count; k++) {
            int64_t v = 0;
            const Expr* e = area.values[size_t(k)];
            int line = area.lines[size_t(k)];
            // A missing or failing expression gives 0.
            if (e && !eval(*e, line, v)) v = 0;
            scope_ = int(b + 1);
            put(end_++, v, line);
        }
    }
    emit_statements(block.body, int(b + 1));
    if (map_) {
        static const char* const kinds[] = {"program", "process", "function"};
        map_->blocks.push_back({entry->value, end_, kinds[block.kind], block.name});
    }
}

void Assembler::emit_template() {
    std::vector<int32_t>& im = image_;
    int64_t t = template_addr_;
    im[size_t(t + L_status)] = ST_ALIVE;  // new processes are alive because the template says so
    im[size_t(t + L_box_x1)] = -1;
    im[size_t(t + L_scale)] = 100;
    // Declared locals are written after the fixed template values, so a declaration can replace
    // them.
    emit_data(prog_.locals, 0, t);
}

bool Assembler::header_word(int k, int64_t& out) {
    out = 0;
    // A header slot with no expression is 0, and counts as success.
    return !prog_.header[size_t(k)] || eval(*prog_.header[size_t(k)], prog_.header_line, out);
}

void Assembler::emit_raw() {
    // In raw mode the image is sized to the laid-out end. The header comes only from the written
    // expressions, and statements are placed from H_IMAGE_BYTES on.
    image_.assign(size_t(end_), 0);
    for (int k = 0; k < RAW_HEADER_WORDS; k++) {
        int64_t v;
        if (header_word(k, v)) put(k, v, prog_.header_line);
    }
    end_ = H_IMAGE_BYTES;
    emit_statements(prog_.top, 0);
}

void Assembler::emit() {
    if (prog_.has_header) return emit_raw();
    image_.assign(size_t(process_area_), 0);
    int64_t flags = (prog_.trace ? FLAG_TRACE : 0) | (prog_.ignore_errors ? FLAG_IGNORE_ERRORS : 0);
    int64_t max_processes = 0;
    if (prog_.max_processes) {
        scope_ = 0;
        eval(*prog_.max_processes, prog_.max_processes_line, max_processes);
    }
    int64_t start = 0;
    // The start address belongs to the first Program block whose symbol is its own; it stays 0 if
    // there is none.
    for (size_t b = 0; b < prog_.blocks.size(); b++) {
        Symbol* s = prog_.blocks[b].kind == Block::Program ? own_symbol(prog_.blocks[b].name) : nullptr;
        if (s && s->block == int(b) && start == 0) start = s->value;
    }
    // The order of these values must match the header word indices used by emit_raw and the
    // disassembler.
    const int64_t header[] = {flags, start, template_addr_, max_processes, 0, private_count_, public_count_, 0, process_area_};
    for (int k = 0; k < RAW_HEADER_WORDS; k++) put(k, header[k], 0);

    // Inits come after the data, blocks and template, so their values replace any written earlier.
    emit_data(prog_.globals, 0, 0);
    for (size_t b = 0; b < prog_.blocks.size(); b++) emit_block(b);
    // Literal i is placed at literal_addr_[i], the address the layout gave it.
    for (size_t i = 0; i < literal_addr_.size(); i++) put_text(image_, literal_addr_[i], prog_.literals.texts[i]);
    emit_template();
    emit_inits();
    for (const DataItem& d : prog_.globals) {
        Symbol* s = d.is_string ? own_symbol(d.name) : nullptr;
        if (s && s->line == d.line && s->known) put_text(image_, s->value, d.text);
    }
}

// A const nobody uses is still checked, at its own line.
void Assembler::check_consts() {
    scope_ = 0;
    for (const ConstItem& k : prog_.consts) {
        Symbol* s = own_symbol(k.name);
        // Only the const declared on this line is checked, so a clashing duplicate name is
        // skipped.
        if (!s || s->kind != SymKind::Const || s->line != k.line) continue;
        int64_t v;
        std::string err;
        // busy is true only while the const's own expression is evaluated here.
        s->busy = true;
        if (!evaluate(*k.value, *this, v, err)) error(k.line, err);
        s->busy = false;
    }
}

}  // namespace qor::asmtool
