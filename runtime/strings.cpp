/*
 * Runs the string instructions on the operand stack pila, whose top is pila[sp]. A value is either
 * a character (0..255) or the word index of a zero-terminated string. string_ref turns a value
 * into bytes and a length. store_string writes bytes with a terminating zero and reports the
 * written range to note_store_bytes. Binary instructions take their operands from sp-1 and sp. The
 * results of op_sadd and op_ssub go into one of four temporary slots from nullstring, used in
 * turn.
 */
#include "runtime/strings.h"

#include <cstring>
#include <vector>

#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "runtime/ready_queue.h"

namespace qor {

namespace {

// A source longer than 1027 bytes makes op_ssub give an empty string.
constexpr size_t SLOT_MAX_SOURCE = 1027;  // longer sources give an empty result
// Padding by op_ssub never makes the result longer than 1025 bytes.
constexpr size_t SLOT_MAX_PADDED = 1025;  // padding in a slot stops here

// Texts are built here first, so a source that overlaps the target is read whole before anything
// is written.
std::vector<uint8_t> scratch;  // concatenations are built here first

int64_t memory_bytes() { return int64_t(mem_limit) * 4; }

// The instruction's address is taken as one word before ip and is named in fault lines.
int32_t at_of_ip() { return ip - 1; }

void string_fault(int32_t at) {
    interp_fault("String written beyond the end of the program's memory", at);
}

// The scratch text goes to the next temporary slot, which replaces the
// instruction's two operands on the stack.
void pop_into_next_slot(int32_t at) {
    // nstring cycles through 0, 1, 2, 3 and back to 0, because (3+1)&3 is 0.
    int32_t slot = nullstring[nstring];
    nstring = (nstring + 1) & 3;
    store_string(slot, scratch.data(), scratch.size(), at);
    pila[--sp] = slot;
}

}  // namespace

// A character value uses the two-byte ch storage. Value 65 gives length 1, and value 0 gives
// length 0. Any other value must be a valid word. Its length is counted with strnlen up to the end
// of memory, so an unterminated string stops there.
StringRef string_ref(int32_t value, int32_t at) {
    StringRef r{};
    if (is_char_value(value)) {
        r.ch[0] = uint8_t(value);
        r.bytes = r.ch;
        r.length = value ? 1 : 0;
        return r;
    }
    if (!valid_word(value)) address_fault(value, at);
    int64_t start = int64_t(value) * 4;
    r.bytes = memb + start;
    r.length = strnlen(reinterpret_cast<const char*>(r.bytes), size_t(memory_bytes() - start));
    return r;
}

// There must be room for length + 1 bytes. For example, dest 100 starts at byte 400, and length 10
// needs bytes 400 to 410 inside memory.
void store_string(int32_t dest, const uint8_t* src, size_t length, int32_t at) {
    int64_t start = int64_t(dest) * 4;
    if (!valid_word(dest)) address_fault(dest, at);
    if (start + int64_t(length) + 1 > memory_bytes()) string_fault(at);
    // An empty scratch text has no storage at all (a null pointer), which
    // memmove may not be given even for no bytes.
    if (length > 0) std::memmove(memb + start, src, length);
    memb[start + int64_t(length)] = 0;
    note_store_bytes(start, start + int64_t(length));
}

// Two character values compare as numbers. Otherwise the common prefix is compared byte by byte
// and then the longer string wins, so "ab" is less than "abc".
int compare_values(int32_t a, int32_t b, int32_t at) {
    if (is_char_value(a) && is_char_value(b)) return (a > b) - (a < b);
    StringRef x = string_ref(a, at);
    StringRef y = string_ref(b, at);
    size_t n = x.length < y.length ? x.length : y.length;
    int c = std::memcmp(x.bytes, y.bytes, n);
    if (c != 0) return c < 0 ? -1 : 1;
    return (x.length > y.length) - (x.length < y.length);
}

// The destination value at sp-1 stays on the stack as the result, and store_string checks the
// bounds.
void op_scopy() {
    int32_t at = at_of_ip();
    int32_t d = pila[sp - 1];
    StringRef t = string_ref(pila[sp], at);
    store_string(d, t.bytes, t.length, at);
    sp--;
}

// Appends in place after the destination's current end (d*4 plus its length) and pops one value,
// leaving d.
void op_scat() {
    int32_t at = at_of_ip();
    int32_t d = pila[sp - 1];
    StringRef t = string_ref(pila[sp], at);
    StringRef head = string_ref(d, at);
    scratch.assign(t.bytes, t.bytes + t.length);  // t may overlap the target
    int64_t end = int64_t(d) * 4 + int64_t(head.length);
    if (end + int64_t(scratch.size()) + 1 > memory_bytes()) string_fault(at);
    if (!scratch.empty()) std::memcpy(memb + end, scratch.data(), scratch.size());
    memb[end + int64_t(scratch.size())] = 0;
    sp--;
}

void op_sadd() {
    int32_t at = at_of_ip();
    StringRef a = string_ref(pila[sp - 1], at);
    StringRef b = string_ref(pila[sp], at);
    scratch.assign(a.bytes, a.bytes + a.length);
    scratch.insert(scratch.end(), b.bytes, b.bytes + b.length);
    pop_into_next_slot(at);
}

// A positive t cuts t characters from the end, so "hello" with 2 gives "hel"; t at or above the
// length gives "". A negative t adds -t spaces, so "ab" with -3 gives "ab   ". The unsigned
// arithmetic computes -t even for INT32_MIN.
void op_ssub() {
    int32_t at = at_of_ip();
    StringRef s = string_ref(pila[sp - 1], at);
    int32_t t = pila[sp];
    scratch.clear();
    if (s.length <= SLOT_MAX_SOURCE) {
        scratch.assign(s.bytes, s.bytes + s.length);
        if (t > 0) {
            scratch.resize(size_t(t) >= scratch.size() ? 0 : scratch.size() - size_t(t));
        } else if (t < 0) {
            size_t want = scratch.size() + (size_t(0) - size_t(int64_t(t)));
            if (want > SLOT_MAX_PADDED) want = SLOT_MAX_PADDED;
            if (want > scratch.size()) scratch.resize(want, ' ');
        }
    }
    pop_into_next_slot(at);
}

// This is the in-place form of op_ssub. Cutting writes a zero at the new end, which character
// values cannot take because they have no storage. Padding is checked against the end of memory
// first.
void op_ssubset() {
    int32_t at = at_of_ip();
    int32_t d = pila[sp - 1];
    int32_t t = pila[sp];
    StringRef s = string_ref(d, at);
    int64_t start = int64_t(d) * 4;
    if (t > 0) {
        size_t keep = size_t(t) >= s.length ? 0 : s.length - size_t(t);
        if (!is_char_value(d)) {
            memb[start + int64_t(keep)] = 0;
            note_store_bytes(start + int64_t(keep), start + int64_t(keep));
        }
    } else if (t < 0) {
        int64_t pad = -int64_t(t);
        int64_t end = start + int64_t(s.length);
        if (!valid_word(d) || end + pad + 1 > memory_bytes()) string_fault(at);
        std::memset(memb + end, ' ', size_t(pad));
        memb[end + pad] = 0;
        note_store_bytes(end, end + pad);
    }
    sp--;
}

// Pads the string at sp-2 with spaces to a total length of pila[sp-1], so "abc" with 6 gives "abc
// ". Nothing changes when the wanted length is 0 or less, not above the current length, or the
// value is a character. sp is left as it was.
void op_spad() {
    int32_t at = at_of_ip();
    int32_t u = pila[sp - 2];
    int32_t want = pila[sp - 1];
    StringRef s = string_ref(u, at);
    if (want <= 0 || size_t(want) <= s.length || is_char_value(u)) return;
    int64_t start = int64_t(u) * 4;
    if (start + int64_t(want) + 1 > memory_bytes()) string_fault(at);
    std::memset(memb + start + int64_t(s.length), ' ', size_t(want) - s.length);
    memb[start + want] = 0;
    note_store_bytes(start, start + want);
}

// A character value counts as length 1, character 0 included.
void op_slen() {
    int32_t v = pila[sp];
    pila[sp] = is_char_value(v) ? 1 : int32_t(string_ref(v, at_of_ip()).length);
}

// Each comparison pops one value and leaves 1 or 0 where the two operands were.
#define QOR_STRING_COMPARE(fn, op)                                     \
    void fn() {                                                        \
        int c = compare_values(pila[sp - 1], pila[sp], at_of_ip());    \
        pila[--sp] = (c op 0);                                         \
    }
QOR_STRING_COMPARE(op_seq, ==)
QOR_STRING_COMPARE(op_sne, !=)
QOR_STRING_COMPARE(op_sgt, >)
QOR_STRING_COMPARE(op_slt, <)
QOR_STRING_COMPARE(op_sle, <=)
QOR_STRING_COMPARE(op_sge, >=)
#undef QOR_STRING_COMPARE

}  // namespace qor
