// fread, fwrite, fseek, ftell and filelength on the game's open files,
// all counted in units of file_unit_size.
#include <cstring>

#include "files/open_files.h"
#include "library/builtins.h"
#include "runtime/errors.h"
#include "runtime/memory.h"

namespace qor {

namespace {

// The handle argument's file, or nullptr after raising error 170 (the
// result then stays the first argument).
FILE* handle_file(int32_t handle) {
    FILE* f = file_of_handle(handle);
    if (!f) e(170);
    return f;
}

// The u × count bytes from word `first` lie in the image or in one block.
// A negative count would make the range run backwards: it never passes.
bool transfer_range_ok(int32_t first, int32_t count, int32_t unit) {
    if (count < 0) return false;
    int64_t bytes = int64_t(unit) * count;
    return data_range_ok(first, int64_t(first) + bytes / 4);
}

struct Transfer {
    int32_t first, count, u;
    FILE* f;
};

// The words, unit count and file of fread or fwrite. False when the call
// stops here (a bad handle, or a range error raised as `range_error`).
bool prepare_transfer(int range_error, Transfer& t) {
    t.first = arg(0);
    t.count = arg(1);
    t.u = file_unit();
    t.f = handle_file(arg(2));
    if (!t.f) return false;
    if (!transfer_range_ok(t.first, t.count, t.u)) {
        result(0);
        e(range_error);
        return false;
    }
    return true;
}

}  // namespace

void bi_fread() {
    Transfer t;
    if (!prepare_transfer(125, t)) return;
    int32_t first = t.first, count = t.count, u = t.u;
    FILE* f = t.f;
    size_t want = size_t(int64_t(u) * count);
    uint8_t* at = memb + int64_t(first) * 4;
    size_t got = std::fread(at, 1, want, f);
    if (units_rounded_up(int64_t(got), u) < count) {
        result(0);
        e(127);
        return;
    }
    // The last unit came in part: the rest of it reads as zeros.
    if (got < want) std::memset(at + got, 0, want - got);
    result(1);
}

void bi_fwrite() {
    Transfer t;
    if (!prepare_transfer(122, t)) return;
    int32_t first = t.first, count = t.count, u = t.u;
    FILE* f = t.f;
    size_t written = std::fwrite(memb + int64_t(first) * 4, size_t(u), size_t(count), f);
    // Flushed at once: a full disk must show up here, not at some later
    // close that the game may never check.
    if (written < size_t(count) || std::fflush(f) != 0) {
        result(0);
        e(124);
        return;
    }
    result(1);
}

void bi_fseek() {
    int32_t position = arg(1), origin = arg(2);
    int32_t u = file_unit();
    FILE* f = handle_file(arg(0));
    if (!f) return;
    // The origin goes to the host unchanged; one it does not know fails
    // there and leaves the position alone.
    std::fseek(f, long(int64_t(u) * position), origin);
    result(0);
}

void bi_ftell() {
    int32_t u = file_unit();
    FILE* f = handle_file(arg(0));
    if (!f) return;
    result(units_rounded_up(std::ftell(f), u));
}

void bi_filelength() {
    int32_t u = file_unit();
    FILE* f = handle_file(arg(0));
    if (!f) return;
    long here = std::ftell(f);
    long length = -1;
    if (here >= 0 && std::fseek(f, 0, SEEK_END) == 0) {
        length = std::ftell(f);
        std::fseek(f, here, SEEK_SET);
    }
    result(units_rounded_up(length, u));
}

}  // namespace qor
