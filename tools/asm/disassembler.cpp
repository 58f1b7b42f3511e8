/*
 * Turns a program image back into assembler source in the raw form. The output is a .header line,
 * then one line per instruction or data run, with labels at the jump targets found by the code
 * trace. Lister runs trace_code once in its constructor. run then walks the words in order,
 * handing each address to instruction or to data, and each returns the next address to list. Data
 * is split into zero runs, named words of the fixed global area and local template, packed text,
 * string markers and plain groups of up to eight words. Every line ends with its address in a
 * comment aligned at a fixed column.
 */
#include "tools/asm/disassembler.h"

#include <cstdio>

#include "library/builtin_names.h"
#include "runtime/image_layout.h"
#include "runtime/opcodes.h"
#include "tools/asm/code_map.h"
#include "tools/asm/fixed_names.h"
#include "tools/asm/source_model.h"

namespace qor::asmtool {

namespace {

constexpr size_t COMMENT_COLUMN = 40;
constexpr size_t WORDS_PER_LINE = 8;

std::string hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

// A marker keeps STRING_MARKER in the masked bits; the bits outside the mask hold the capacity
// minus one, as data() decodes it.
bool is_marker(int32_t v) { return (uint32_t(v) & STRING_MARKER_MASK) == STRING_MARKER; }

// A spelling of built-in n that the assembler maps back to n, or "".
std::string builtin_spelling(int32_t n) {
    // Tries the full name first. If the assembler would not map it back to n, it tries the part
    // before the first '/'. Otherwise it gives "", so the caller writes the number.
    const char* shown = builtin_info(n).name;
    if (!shown) return "";
    std::string s = shown;
    if (builtin_by_name(s.c_str()) == n) return s;
    s = s.substr(0, s.find('/'));
    return builtin_by_name(s.c_str()) == n ? s : "";
}

class Lister {
public:
    explicit Lister(const std::vector<int32_t>& image)
        : im_(image), n_(int64_t(image.size())), map_(trace_code(image)) {
        // The header gives the template's address and, through the public count, its end, so
        // [template_, template_end_) is the range whose words are named as locals.
        template_ = im_[H_LOCAL_TEMPLATE];
        template_end_ = template_ + int64_t(im_[H_PUBLIC_COUNT]);
    }

    std::string run() {
        out_ = "; program image of " + std::to_string(n_) + " words\n";
        header();
        // The body starts at H_IMAGE_BYTES; the words before it appear only in the .header line.
        for (int64_t a = H_IMAGE_BYTES; a < n_;) {
            // These section comments appear only when the walk lands exactly on the address, which
            // data_end makes sure of by ending runs at FIRST_PROGRAM_WORD and at the template
            // start.
            if (a == H_IMAGE_BYTES) out_ += "; fixed global area\n";
            if (a == FIRST_PROGRAM_WORD) out_ += "; program\n";
            if (a == template_) out_ += "; local template\n";
            bool code = map_.role[size_t(a)] == WordRole::Instruction;
            // A traced TYPE instruction starts a generated entry, so its kind and type are written
            // above its label.
            if (code && im_[size_t(a)] == OP_TYPE) entry_comment(a);
            if (labeled(a)) out_ += label(a) + ":\n";
            if (code) {
                a = instruction(a);
            } else {
                a = data(a, data_end(a));
            }
        }
        // The code map keeps a target slot at the size of the image, so a jump just past the last
        // word still gets a label after the last line.
        if (labeled(n_)) out_ += label(n_) + ":\n";
        return std::move(out_);
    }

private:
    const std::vector<int32_t>& im_;
    int64_t n_;
    CodeMap map_;
    int64_t template_, template_end_;
    std::string out_;

    // A target gets a label when a line starts there; a target inside an
    // instruction is written as a number instead.
    bool labeled(int64_t a) const {
        // Header addresses are never labelled, and neither is anything beyond the end. A target
        // that falls on an operand word has no line of its own, so it is written as a number.
        if (a < H_IMAGE_BYTES || a > n_ || !map_.target[size_t(a)]) return false;
        return a == n_ || map_.role[size_t(a)] != WordRole::Operand;
    }
    static std::string label(int64_t a) { return "L" + std::to_string(a); }
    std::string address(int32_t v) const { return labeled(v) ? label(v) : std::to_string(v); }

    void line(const std::string& text, const std::string& comment) {
        std::string s = "    " + text;
        if (!comment.empty()) {
            // Text shorter than the column is padded to column 40; longer text gets a single space
            // before the comment.
            if (s.size() < COMMENT_COLUMN) s.resize(COMMENT_COLUMN, ' ');
            else s += ' ';
            s += "; " + comment;
        }
        out_ += s + "\n";
    }

    void entry_comment(int64_t a) {
        // A zero word after TYPE marks a function.
        bool function = a + 2 < n_ && im_[size_t(a + 2)] == 0;
        out_ += std::string("; ") + (function ? "function" : "process") + " of type " +
                std::to_string(im_[size_t(a + 1)]) + "\n";
    }

    void header() {
        std::string s = ".header";
        for (int k = 0; k < RAW_HEADER_WORDS; k++) {
            int32_t v = im_[size_t(k)];
            // Flags are written in hex, and the start IP and template as labels where a label
            // exists. Every other word is decimal. The keys come from kHeaderKeys, so the raw
            // .header reads them back into the same slots.
            std::string value = k == H_PROGRAM_FLAGS ? hex(uint32_t(v))
                                : (k == H_START_IP || k == H_LOCAL_TEMPLATE) ? address(v)
                                : std::to_string(v);
            s += std::string(" ") + kHeaderKeys[k] + "=" + value;
        }
        out_ += s + "\n";
    }

    int64_t instruction(int64_t a) {
        uint32_t code = uint32_t(im_[size_t(a)]);
        const OpcodeInfo& info = opcode_info(code);
        // An opcode without a name takes one word and is kept as a plain .word, matching the code
        // map's one-word no-op role.
        if (!info.name) {
            line(".word " + std::to_string(code), std::to_string(a) + " no-op");
            return a + 1;
        }
        std::string text = info.name;
        for (int i = 1; i <= info.operands; i++) {
            int32_t v = im_[size_t(a + i)];
            std::string op = std::to_string(v);
            // Address operands become labels when a line starts at the target. Built-in and slot
            // operands are shown by name only when a name exists; otherwise the number stays.
            if (operand_is_address(code)) {
                op = address(v);
            } else if (code == OP_CALLB || code == OP_CALLBD) {
                std::string b = builtin_spelling(v);
                if (!b.empty()) op = b;
            } else if (code == OP_PUSHG) {
                std::string g = global_word_name(v);
                if (!g.empty()) op = g;
            } else if (code == OP_PUSHL || code == OP_PUSHLADDR || code == OP_PARAML) {
                if (const char* l = local_word_name(v)) op = l;
            }
            text += (i == 1 ? " " : ", ") + op;
        }
        line(text, std::to_string(a));
        // The next address skips the operand words, which the code map marks as Operand.
        return a + 1 + info.operands;
    }

    // A data run stops at code, at a label, and at the edges of the areas
    // that are written word by word with names.
    int64_t data_end(int64_t a) const {
        int64_t b = a + 1;
        // Runs also end at FIRST_PROGRAM_WORD and at both edges of the template, so a single run
        // is either wholly inside a named area or wholly outside one. Each branch of data() relies
        // on this.
        while (b < n_ && map_.role[size_t(b)] != WordRole::Instruction && !labeled(b) && b != FIRST_PROGRAM_WORD &&
               b != template_ && b != template_end_)
            b++;
        return b;
    }

    bool in_template(int64_t a) const { return a >= template_ && a < template_end_; }
    // Named areas are the fixed global words below FIRST_PROGRAM_WORD and the template. Each word
    // there gets its own line with its name.
    bool named_area(int64_t a) const { return a < FIRST_PROGRAM_WORD || in_template(a); }

    // Template words are named as locals even where the template overlaps
    // the global area.
    std::string word_name(int64_t a) const {
        // global_word_name may give "", in which case data() prints only the address.
        if (!in_template(a)) return global_word_name(int32_t(a));
        int64_t off = a - template_;
        if (const char* l = local_word_name(int32_t(off))) return l;
        // A template word with no fixed local name is shown by its offset, for example "local 7".
        return "local " + std::to_string(off);
    }

    int64_t zero_run(int64_t a, int64_t b) const {
        int64_t z = a;
        while (z < b && im_[size_t(z)] == 0) z++;
        return z - a;
    }

    // Length in words of a zero-terminated text of at least two printable
    // characters starting at `a` and ending inside [a, b), or 0.
    int64_t text_words(int64_t a, int64_t b, std::string& text) const {
        text.clear();
        for (int64_t w = a; w < b; w++) {
            uint32_t v = uint32_t(im_[size_t(w)]);
            for (int k = 0; k < 4; k++) {
                uint8_t c = uint8_t(v >> (8 * k));
                if (c == 0) {
                    // After the terminating zero byte, the rest of that word must be zero too;
                    // otherwise the words are not taken as text. A text with no terminator before
                    // b also gives 0.
                    if (text.size() < 2 || (v >> (8 * k)) != 0) return 0;
                    return w - a + 1;
                }
                if (c < 0x20 || c > 0x7E) return 0;
                text.push_back(char(c));
            }
        }
        return 0;
    }

    int64_t data(int64_t a, int64_t b) {
        while (a < b) {
            int64_t zeros = zero_run(a, b);
            bool named = named_area(a);
            // A run of two or more zeros is always shown as .zero. A single zero shown as .zero
            // only in a named area; elsewhere it falls to word_group. Four zeros at 12 get the
            // comment "12..15".
            if (zeros >= 2 || (zeros == 1 && named)) {
                std::string where = std::to_string(a) + (zeros > 1 ? ".." + std::to_string(a + zeros - 1) : "");
                // Inside the template, the first and last words of the run are also named as
                // locals.
                if (in_template(a)) {
                    where += " " + word_name(a);
                    if (zeros > 1) where += ".." + word_name(a + zeros - 1);
                }
                line(".zero " + std::to_string(zeros), where);
                a += zeros;
                continue;
            }
            if (named) {
                std::string name = word_name(a);
                line(".word " + std::to_string(im_[size_t(a)]), std::to_string(a) + (name.empty() ? "" : " " + name));
                a++;
                continue;
            }
            std::string text;
            // Text is written as its numbers, so it assembles to exactly the same words, and the
            // decoded characters are shown in the comment.
            if (int64_t t = text_words(a, b, text)) {
                std::string s = ".word ";
                for (int64_t w = a; w < a + t; w++) s += (w > a ? ", " : "") + std::to_string(im_[size_t(w)]);
                line(s, std::to_string(a) + " \"" + text + "\"");
                a += t;
                continue;
            }
            if (is_marker(im_[size_t(a)])) {
                // The capacity is the low bits plus one, since emit_data stores capacity minus
                // one. Low bits of 15 are shown as "16 characters".
                uint32_t capacity = (uint32_t(im_[size_t(a)]) & ~STRING_MARKER_MASK) + 1;
                line(".word " + hex(uint32_t(im_[size_t(a)])),
                     std::to_string(a) + " string marker, " + std::to_string(capacity) + " characters");
                a++;
                continue;
            }
            a = word_group(a, b);
        }
        // Every branch advances a by at least one word without passing b, so the loop ends exactly
        // at b.
        return b;
    }

    // Up to WORDS_PER_LINE values, stopping before anything written apart.
    int64_t word_group(int64_t a, int64_t b) {
        std::string s = ".word ";
        int64_t w = a;
        std::string unused;
        while (w < b && w - a < int64_t(WORDS_PER_LINE)) {
            // The first word is always taken, so the loop always makes progress. Later words stop
            // the group where a zero pair, a marker or a text begins, so those get lines of their
            // own.
            if (w > a && (zero_run(w, b) >= 2 || is_marker(im_[size_t(w)]) || text_words(w, b, unused))) break;
            s += (w > a ? ", " : "") + std::to_string(im_[size_t(w)]);
            w++;
        }
        line(s, std::to_string(a));
        return w;
    }
};

}  // namespace

std::string disassemble(const std::vector<int32_t>& image) {
    // The Lister reads header words in its constructor, so an image with no words past the header
    // is reported without being listed.
    if (image.size() <= size_t(H_IMAGE_BYTES)) return "; empty image\n";
    return Lister(image).run();
}

}  // namespace qor::asmtool
