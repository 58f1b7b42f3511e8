// The pick as an ordered list built at the start of the frame plus a small
// heap of late arrivals. At the frame start the ready records are listed
// by key (priority, then lower slot) — already in order when the
// priorities are equal, sorted otherwise. A pick skips the entries whose
// record no longer matches its shadow (it ran and is done, it was killed,
// its priority moved) and compares the first live entry of the list with
// the top of the heap. A record whose key changes, or that becomes ready
// again, during the frame is pushed on the heap. So a frame where nobody
// changes priorities costs a few steps per process, whatever their number.
#include "runtime/ready_queue.h"

#include <algorithm>
#include <climits>
#include <functional>

#include "runtime/image_layout.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "runtime/scheduler.h"

namespace qor {

const uint8_t* ready_watch = nullptr;
uint32_t ready_watch_lo = 0;
uint32_t ready_watch_span = 0;
bool ready_all_dirty = true;
bool ready_reference_pick = false;

namespace {

// The layout the tables were built for; a new game (or a test's new
// image) changes it.
struct Layout {
    const int32_t* mem = nullptr;
    int32_t id_start = 0, iloc_len = 0, imem_max = 0;
    bool operator==(const Layout&) const = default;
};
Layout layout;
int64_t nslots = 0;

std::vector<uint8_t> watch;
std::vector<uint64_t> shadow_key;
std::vector<uint8_t> shadow_ready;
std::vector<uint8_t> pending_flag;
std::vector<int32_t> pending;
std::vector<uint64_t> order;  // descending keys, from the frame start
size_t cursor = 0;
std::vector<uint64_t> late;   // max-heap of keys pushed during the frame
int64_t high_slot = -1;       // no slot above it has been seen ready

bool logging = false;
std::vector<int32_t> picks;

// Higher key: higher priority, then lower slot.
inline uint64_t key_of(int32_t priority, int64_t k) {
    return (uint64_t(uint32_t(priority) ^ 0x80000000u) << 32) | uint32_t(0xFFFFFFFFu - uint32_t(k));
}
inline int64_t slot_of_key(uint64_t key) { return int64_t(0xFFFFFFFFu - uint32_t(key)); }
inline int32_t record_of(int64_t k) { return int32_t(id_start + k * iloc_len); }

void ensure_layout() {
    Layout now{mem, id_start, iloc_len, imem_max};
    if (now == layout && nslots > 0) return;
    layout = now;
    nslots = (iloc_len > 0 && imem_max > id_start) ? int64_t(imem_max - id_start) / iloc_len + 1 : 0;
    size_t words = size_t(nslots) * size_t(iloc_len > 0 ? iloc_len : 0);
    watch.assign(words, 0);
    for (int64_t k = 0; k < nslots; k++)
        for (int32_t off : {int32_t(L_status), int32_t(L_done_flag), int32_t(L_priority)})
            watch[size_t(k * iloc_len + off)] = 1;
    shadow_key.assign(size_t(nslots), 0);
    shadow_ready.assign(size_t(nslots), 0);
    pending_flag.assign(size_t(nslots), 0);
    pending.clear();
    order.clear();
    late.clear();
    cursor = 0;
    high_slot = -1;
    ready_watch = watch.data();
    ready_watch_lo = uint32_t(id_start);
    ready_watch_span = uint32_t(words);
    ready_all_dirty = true;
}

// The record words a slot may use lie below `mem_limit` when the slot
// is below the end of the process area; slots past it are never read.
inline bool slot_readable(int64_t k) {
    return k >= 0 && k < nslots && valid_words(record_of(k), iloc_len);
}

// Brings slot k's shadow up to date; a record that became ready or
// changed its key joins the heap.
void resync(int64_t k) {
    if (!slot_readable(k)) return;
    const int32_t* r = mem + record_of(k);
    bool ready = r[L_status] == ST_ALIVE && r[L_done_flag] == 0;
    uint64_t key = key_of(r[L_priority], k);
    if (ready) {
        if (!shadow_ready[size_t(k)] || shadow_key[size_t(k)] != key) {
            late.push_back(key);
            std::push_heap(late.begin(), late.end());
        }
        if (k > high_slot) high_slot = k;
    }
    shadow_ready[size_t(k)] = ready;
    shadow_key[size_t(k)] = key;
}

inline bool live(uint64_t key) {
    size_t k = size_t(slot_of_key(key));
    return shadow_ready[k] && shadow_key[k] == key;
}

int64_t last_slot_to_read() {
    int64_t end_slot = iloc_len > 0 ? int64_t(id_end - id_start) / iloc_len : -1;
    return std::min(std::max(end_slot, high_slot), nslots - 1);
}

void mark_pending(int64_t k) {
    if (pending_flag[size_t(k)]) return;
    pending_flag[size_t(k)] = 1;
    pending.push_back(int32_t(k));
}

void apply_changes() {
    if (ready_all_dirty) {
        ready_all_dirty = false;
        for (int32_t k : pending) pending_flag[size_t(k)] = 0;
        pending.clear();
        int64_t last = last_slot_to_read();
        for (int64_t k = 0; k <= last; k++) resync(k);
        return;
    }
    for (int32_t k : pending) {
        pending_flag[size_t(k)] = 0;
        resync(k);
    }
    pending.clear();
}

}  // namespace

void ready_touch_word(uint32_t w) {
    if (iloc_len <= 0 || nslots == 0) return;
    int64_t k = int64_t(w - uint32_t(id_start)) / iloc_len;
    if (k < nslots) mark_pending(k);
}

void ready_touch(int32_t p) {
    if (iloc_len <= 0 || nslots == 0) return;
    int64_t r = int64_t(p) - id_start;
    // A link the game overwrote can name a word that is not the start of
    // a record: which slot's words changed is then unknown.
    if (r < 0 || r % iloc_len != 0 || r / iloc_len >= nslots) {
        ready_all_dirty = true;
        return;
    }
    mark_pending(r / iloc_len);
}

int32_t pick_by_scan() {
    int32_t best = 0;
    int64_t best_priority = INT64_MIN;
    for (int32_t p = id_start; p <= id_end; p += iloc_len) {
        const int32_t* r = mem + p;
        if (r[L_status] == ST_ALIVE && r[L_done_flag] == 0 && r[L_priority] > best_priority) {
            best = p;
            best_priority = r[L_priority];
        }
    }
    return best;
}

void ready_rebuild() {
    if (ready_reference_pick) return;
    ensure_layout();
    for (int32_t k : pending) pending_flag[size_t(k)] = 0;
    pending.clear();
    ready_all_dirty = false;
    late.clear();
    order.clear();
    cursor = 0;
    int64_t last = last_slot_to_read();
    // Slots above the last one read keep no stale "ready" in their shadow:
    // a record there joins only when touched, and then is read afresh.
    for (int64_t k = last + 1; k <= high_slot && k < nslots; k++) shadow_ready[size_t(k)] = 0;
    high_slot = -1;
    for (int64_t k = 0; k <= last; k++) {
        if (!slot_readable(k)) break;
        const int32_t* r = mem + record_of(k);
        bool ready = r[L_status] == ST_ALIVE && r[L_done_flag] == 0;
        uint64_t key = key_of(r[L_priority], k);
        shadow_ready[size_t(k)] = ready;
        shadow_key[size_t(k)] = key;
        if (ready) {
            order.push_back(key);
            high_slot = k;
        }
    }
    // Listed in slot order, the keys are already descending when the
    // priorities do not rise along the slots (all equal, the usual case).
    if (!std::is_sorted(order.begin(), order.end(), std::greater<uint64_t>()))
        std::sort(order.begin(), order.end(), std::greater<uint64_t>());
}

int32_t ready_pick() {
    if (ready_reference_pick) return pick_by_scan();
    if (nslots == 0) return pick_by_scan();
    apply_changes();
    while (cursor < order.size() && !live(order[cursor])) cursor++;
    while (!late.empty() && !live(late.front())) {
        std::pop_heap(late.begin(), late.end());
        late.pop_back();
    }
    uint64_t a = cursor < order.size() ? order[cursor] : 0;
    uint64_t b = late.empty() ? 0 : late.front();
    uint64_t best = a > b ? a : b;
    if (best == 0) return 0;
    int32_t p = record_of(slot_of_key(best));
    // A record above `id_end` made ready by a plain write: only records up
    // to `id_end` may run, and the scan knows which one comes next.
    if (p > id_end) return pick_by_scan();
    return p;
}

void ready_log_picks(bool on) {
    logging = on;
    picks.clear();
}

const std::vector<int32_t>& ready_picks() { return picks; }

void ready_note_pick(int32_t p) {
    if (logging) picks.push_back(p);
}

}  // namespace qor
