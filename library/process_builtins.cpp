// Built-ins that act on processes and on the runtime itself: signal,
// get_id, let_me_alone and exit.
#include "library/builtins.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "runtime/process_ops.h"
#include "runtime/scheduler.h"
#include "runtime/strings.h"

#include <cstdio>
#include <vector>

namespace qor {

namespace {

bool is_live_id(int32_t v) { return (v & 1) && v >= id_init && v <= id_end && mem[v] == v; }

int32_t status_for_signal(int32_t s) { return s < 100 ? s + 1 : s - 99; }

// Sets the status of p, its older siblings and all their descendants.
// The walk keeps its own list of sibling chains still to visit instead of
// recursing: a chain of generations as long as the process table would
// otherwise exhaust the native stack. Links are game-writable words, so
// the walk is bounded by the number of records: a corrupted tree (a cycle)
// cannot make it run forever, and the list never holds more entries than
// records visited.
void signal_tree(int32_t first, int32_t st) {
    int64_t budget = int64_t(id_end - id_init) / iloc_len + 2;
    static std::vector<int32_t> chains;
    chains.assign(1, first);
    while (!chains.empty()) {
        int32_t p = chains.back();
        chains.pop_back();
        while (p != 0 && budget-- > 0) {
            rec(p, L_status) = st;
            int32_t child = rec(p, L_child_id);
            if (child != 0) chains.push_back(child);
            p = rec(p, L_older_sibling);
        }
    }
}

void signal_one(int32_t p, int32_t s) {
    int32_t st = status_for_signal(s);
    mem[p + L_status] = st;
    int32_t child = mem[p + L_child_id];
    if (s >= 100 && child != 0) signal_tree(child, st);
}

}  // namespace

void bi_signal() {
    int32_t target = arg(0), s = arg(1);
    if (is_live_id(target)) {
        if (mem[target + L_status] == ST_FREE) {
            result(0);
            return;
        }
        signal_one(target, s);
        result(target);
        return;
    }
    for (int32_t p = id_start; p <= id_end; p += iloc_len)
        if (mem[p + L_status] != ST_FREE && mem[p + L_type_code] == target) signal_one(p, s);
    result(0);
}

void bi_get_id() {
    int32_t type = arg(0);
    int32_t x = id;
    int32_t p;
    if (mem[x + L_search_cursor] != 0 && mem[x + L_search_type] == int32_t(0u - uint32_t(type))) {
        p = mem[x + L_search_cursor];
        if (p > id_end) {
            result(0);
            return;
        }
    } else {
        mem[x + L_search_type] = int32_t(0u - uint32_t(type));
        p = id_init;
    }
    // A cursor that does not land on a record (the game can write it) is
    // moved to the next record boundary.
    if (p < id_init) p = id_init;
    int32_t misalign = (p - id_init) % iloc_len;
    if (misalign) p += iloc_len - misalign;
    for (; p <= id_end; p += iloc_len) {
        if (p == x) continue;
        int32_t st = mem[p + L_status];
        if (mem[p + L_type_code] == type && (st == ST_ALIVE || st == ST_FROZEN)) {
            mem[x + L_search_cursor] = p + iloc_len;
            result(p);
            return;
        }
    }
    mem[x + L_search_cursor] = p;
    result(0);
}

void bi_let_me_alone() {
    for (int32_t p = id_start; p <= id_end; p += iloc_len)
        if (p != id && mem[p + L_status] != ST_FREE) mem[p + L_status] = ST_KILLED;
    result(0);
}

void bi_exit() {
    StringRef msg = string_ref(arg(0), ip - 2);
    int32_t status = arg(1);
    std::printf("%.*s\n", int(msg.length), reinterpret_cast<const char*>(msg.bytes));
    qor_exit(status);
}

}  // namespace qor
