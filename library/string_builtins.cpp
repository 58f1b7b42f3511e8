// The string built-ins that write into a string variable: strcpy, strcat,
// strset and strdel. Each checks the destination's capacity word first and
// never writes past the capacity it states.
#include "library/string_builtins.h"

#include <cstring>
#include <string>

#include "library/builtins.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "runtime/strings.h"

namespace qor {

int32_t builtin_at() { return ip - 2; }  // CALLB, then the built-in number

bool string_variable(int32_t dest, StringVariable& out) {
    // A value below 256 is a character, and a value outside memory has no
    // word before it to read: neither can be a string variable. A capacity
    // word whose storage would run past the end of memory is treated as
    // damaged rather than trusted.
    if (dest >= 256 && valid_word(dest)) {
        uint32_t marker = uint32_t(mem[dest - 1]);
        if ((marker & STRING_MARKER_MASK) == STRING_MARKER) {
            int64_t capacity = int64_t(marker & ~STRING_MARKER_MASK) + 1;
            if (int64_t(dest) * 4 + capacity + 1 <= int64_t(mem_limit) * 4) {
                out = {dest, capacity};
                return true;
            }
        }
    }
    e(164);
    return false;
}

namespace {

uint8_t* bytes_of(int32_t word) { return memb + int64_t(word) * 4; }

// Writes `length` bytes and the terminating zero into the variable; the
// caller has checked that length fits the capacity. The source may lie
// inside the destination.
void put(const StringVariable& v, const uint8_t* src, size_t length) {
    std::memmove(bytes_of(v.word), src, length);
    bytes_of(v.word)[length] = 0;
}

std::string scratch;  // strdel builds its result here

// Removes the first n characters (n > 0) or puts -n spaces in front.
void strdelbeg(int64_t n) {
    if (n > 0)
        scratch.erase(0, size_t(n) < scratch.size() ? size_t(n) : scratch.size());
    else if (n < 0)
        scratch.insert(size_t(0), size_t(-n), ' ');
}

// Removes the last m characters (m > 0) or appends -m spaces.
void strdelend(int64_t m) {
    if (m > 0)
        scratch.resize(size_t(m) < scratch.size() ? scratch.size() - size_t(m) : 0);
    else if (m < 0)
        scratch.append(size_t(-m), ' ');
}

// Length after removing (count > 0) or padding (count < 0) at one end.
int64_t after_strdel_step(int64_t length, int64_t count) {
    if (count > 0) return count >= length ? 0 : length - count;
    return length - count;
}

}  // namespace

void bi_strcpy() {
    StringVariable d;
    if (!string_variable(arg(0), d)) return;
    int32_t src = arg(1);
    if (is_char_value(src)) {
        mem[d.word] = src;  // the character and three zero bytes
        return;
    }
    StringRef s = string_ref(src, builtin_at());
    if (int64_t(s.length) > d.capacity) {
        e(140);
        return;
    }
    put(d, s.bytes, s.length);
}

void bi_strcat() {
    StringVariable d;
    if (!string_variable(arg(0), d)) return;
    int32_t at = builtin_at();
    StringRef head = string_ref(d.word, at);
    StringRef tail = string_ref(arg(1), at);
    // A character counts one even when it is 0 (it then ends the string
    // where it already ended).
    int64_t added = is_char_value(arg(1)) ? 1 : int64_t(tail.length);
    if (int64_t(head.length) + added > d.capacity) {
        e(140);
        return;
    }
    uint8_t* end = bytes_of(d.word) + head.length;
    std::memmove(end, tail.bytes, tail.length);
    end[tail.length] = 0;
}

void bi_strset() {
    StringVariable d;
    if (!string_variable(arg(0), d)) return;
    int32_t c = arg(1);
    uint8_t fill = uint8_t(c);
    if (!is_char_value(c)) fill = string_ref(c, builtin_at()).bytes[0];
    // Every character position; the storage's final zero byte stays.
    std::memset(bytes_of(d.word), fill, size_t(d.capacity));
}

void bi_strdel() {
    StringVariable d;
    if (!string_variable(arg(0), d)) return;
    int64_t n = arg(1), m = arg(2);
    StringRef s = string_ref(d.word, builtin_at());
    // The capacity test uses the length the two steps really produce, in
    // their order: a removal stops at the text's length while padding does
    // not, so length - n - m understates the result when one count removes
    // more than the text holds and the other pads (strdel(s, -1000, 1000)).
    // It is never below length - n - m, so that rule still holds.
    int64_t length = int64_t(s.length);
    int64_t result = m < n ? after_strdel_step(after_strdel_step(length, n), m)
                           : after_strdel_step(after_strdel_step(length, m), n);
    if (result > d.capacity) {
        e(140);
        return;
    }
    scratch.assign(reinterpret_cast<const char*>(s.bytes), s.length);
    // The order matters when one count pads and the other removes: the
    // smaller count's operation runs first.
    if (m < n) {
        strdelbeg(n);
        strdelend(m);
    } else {
        strdelend(m);
        strdelbeg(n);
    }
    put(d, reinterpret_cast<const uint8_t*>(scratch.data()), scratch.size());
}

}  // namespace qor
