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

#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <cstring>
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
int32_t free_search_from = INT32_MIN;
ReadyPending ready_pending;
int32_t ready_picked = 0;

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

uint8_t* watch = nullptr;
size_t watch_bytes = 0;
// Per slot: its key while it is ready, else 0 (no key is 0).
std::vector<uint64_t> shadow;
std::vector<uint8_t> pending_flag;
std::vector<int32_t> pending;  // nslots entries; the first ready_pending.count in use
std::vector<uint64_t> order;  // descending keys, from the frame start: the
size_t order_n = 0;           // first order_n entries (nslots allocated)
size_t cursor = 0;
std::vector<uint64_t> late;   // max-heap of keys pushed during the frame
int64_t high_slot = -1;       // no slot above it has been seen ready
int64_t picked_slot = 0;      // the slot of ready_picked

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
    // Every slot's whole record lies inside the game's memory, so the
    // queue reads them without a check.
    while (nslots > 0 && !valid_words(id_start + (nslots - 1) * int64_t(iloc_len), iloc_len)) nslots--;
    size_t words = size_t(nslots) * size_t(iloc_len > 0 ? iloc_len : 0);
    if (watch_bytes > 0) std::memset(watch, 0, std::min(watch_bytes, size_t(ready_watch_lo) + ready_watch_span));
    for (int64_t k = 0; k < nslots; k++)
        for (int32_t off : {int32_t(L_status), int32_t(L_done_flag), int32_t(L_priority)}) {
            size_t w = size_t(record_of(k) + off);
            if (w < watch_bytes) watch[w] = 1;
        }
    shadow.assign(size_t(nslots), 0);
    pending_flag.assign(size_t(nslots), 0);
    pending.assign(size_t(nslots), 0);
    ready_pending = ReadyPending{};
    ready_pending.first = id_start;
    ready_set_divisor(ready_pending, iloc_len > 0 ? iloc_len : 1);
    ready_pending.slots = nslots;
    ready_pending.flag = pending_flag.data();
    ready_pending.list = pending.data();
    order.assign(size_t(nslots), 0);
    order_n = 0;
    late.clear();
    cursor = 0;
    high_slot = -1;
    ready_watch_lo = uint32_t(id_start);
    ready_watch_span = uint32_t(words);
    ready_all_dirty = true;
    ready_forget_free();
}

// Slot k's key when its record is ready, else 0.
inline uint64_t current_key(int64_t k) {
    const int32_t* r = mem + record_of(k);
    return (r[L_status] == ST_ALIVE && r[L_done_flag] == 0) ? key_of(r[L_priority], k) : 0;
}

// Brings slot k's shadow up to date; a record that became ready or
// changed its key joins the heap.
void resync(int64_t k) {
    uint64_t key = current_key(k);
    if (key != 0) {
        if (shadow[size_t(k)] != key) {
            late.push_back(key);
            std::push_heap(late.begin(), late.end());
        }
        if (k > high_slot) high_slot = k;
    }
    shadow[size_t(k)] = key;
}

inline bool live(uint64_t key) { return shadow[size_t(slot_of_key(key))] == key; }

int64_t last_slot_to_read() {
    int64_t end_slot = iloc_len > 0 ? int64_t(id_end - id_start) / iloc_len : -1;
    return std::min(std::max(end_slot, high_slot), nslots - 1);
}

inline void mark_pending(int64_t k) {
    if (pending_flag[size_t(k)]) return;
    pending_flag[size_t(k)] = 1;
    pending[size_t(ready_pending.count++)] = int32_t(k);
}

void forget_pending() {
    for (int64_t i = 0; i < ready_pending.count; i++) pending_flag[size_t(pending[size_t(i)])] = 0;
    ready_pending.count = 0;
}

void apply_changes() {
    if (ready_all_dirty) {
        ready_all_dirty = false;
        forget_pending();
        // One tight pass: records whose key still matches cost a few
        // loads and a compare.
        int64_t last = last_slot_to_read();
        const int32_t* r = mem + id_start;
        uint64_t* sh = shadow.data();
        const int32_t step = iloc_len;
        for (int64_t k = 0; k <= last; k++, r += step) {
            if (r[L_status] == ST_ALIVE && r[L_done_flag] == 0) {
                if (__builtin_expect(sh[k] != key_of(r[L_priority], k), 0)) resync(k);
            } else if (__builtin_expect(sh[k] != 0, 0)) {
                sh[k] = 0;
            }
        }
        return;
    }
    for (int64_t i = 0; i < ready_pending.count; i++) {
        int32_t k = pending[size_t(i)];
        pending_flag[size_t(k)] = 0;
        resync(k);
    }
    ready_pending.count = 0;
}

}  // namespace

void ready_set_divisor(ReadyPending& q, int64_t words) {
    q.words = words;
    q.shift = __builtin_ctzll(uint64_t(words));
    uint64_t odd = uint64_t(words) >> q.shift;
    // Newton's iteration: each step doubles the bits of the inverse that
    // are right (odd * odd == 1 mod 8 to start with).
    uint64_t inv = odd;
    for (int i = 0; i < 5; i++) inv *= 2 - odd * inv;
    q.inverse = inv;
}

bool ready_reset_watch(uint32_t words) {
    if (watch) munmap(watch, watch_bytes);
    watch = nullptr;
    watch_bytes = 0;
    ready_watch = nullptr;
    layout = Layout{};
    nslots = 0;
    ready_pending = ReadyPending{};
    ready_picked = 0;
    ready_forget_free();
    ready_watch_lo = ready_watch_span = 0;
    void* p = mmap(nullptr, words, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    watch = static_cast<uint8_t*>(p);
    watch_bytes = words;
    ready_watch = watch;
    return true;
}

void ready_touch_word(uint32_t w) {
    if (iloc_len <= 0 || nslots == 0) {
        ready_forget_free();
        return;
    }
    int64_t k = int64_t(w - uint32_t(id_start)) / iloc_len;
    if (k < nslots) {
        mark_pending(k);
        ready_may_free(record_of(k));
    } else {
        ready_forget_free();
    }
}

void ready_touch_words(int64_t first, int64_t last) {
    int64_t lo = ready_watch_lo, hi = int64_t(ready_watch_lo) + ready_watch_span;
    first = std::max(first, lo);
    last = std::min(last, hi - 1);
    // The watch map marks the few words that matter; the copy that wrote
    // these words was longer than this look at one byte per word.
    for (int64_t w = first; w <= last; w++) {
        const void* hit = std::memchr(ready_watch + w, 1, size_t(last - w + 1));
        if (!hit) break;
        w = static_cast<const uint8_t*>(hit) - ready_watch;
        ready_touch_word(uint32_t(w));
    }
}

void ready_forget_picked() { shadow[size_t(picked_slot)] = 0; }

void ready_touch_odd() {
    // Which slot's words changed is unknown; no table yet means nothing to
    // recheck (but the free-record search starts over all the same).
    ready_forget_free();
    if (ready_pending.slots != 0) ready_all_dirty = true;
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
    // Once a frame the free-record search starts over from the first
    // record: a change no notice reported (a new game, start-up) cannot
    // outlive a frame.
    ready_forget_free();
    if (ready_reference_pick) return;
    ensure_layout();
    ready_picked = 0;
    forget_pending();
    ready_all_dirty = false;
    late.clear();
    order_n = 0;
    cursor = 0;
    int64_t last = last_slot_to_read();
    // Slots above the last one read keep no stale "ready" in their shadow:
    // a record there joins only when touched, and then is read afresh.
    for (int64_t k = last + 1; k <= high_slot && k < nslots; k++) shadow[size_t(k)] = 0;
    high_slot = -1;
    uint64_t* o = order.data();
    uint64_t* sh = shadow.data();
    size_t n = 0;
    for (int64_t k = 0; k <= last; k++) {
        uint64_t key = current_key(k);
        sh[k] = key;
        if (key != 0) {
            o[n++] = key;
            high_slot = k;
        }
    }
    order_n = n;
    // Listed in slot order, the keys are already descending when the
    // priorities do not rise along the slots (all equal, the usual case).
    if (!std::is_sorted(o, o + n, std::greater<uint64_t>())) std::sort(o, o + n, std::greater<uint64_t>());
}

int32_t ready_pick() {
    if (__builtin_expect(ready_reference_pick || nslots == 0, 0)) return pick_by_scan();
    if (__builtin_expect(ready_pending.count != 0 || ready_all_dirty, 0)) apply_changes();
    // The first live entry of the list: entries passed over are done for
    // this frame (a record that comes back is pushed on the heap).
    const uint64_t* o = order.data();
    const uint64_t* sh = shadow.data();
    size_t c = cursor;
    uint64_t best = 0;
    for (; c < order_n; c++) {
        uint64_t key = o[c];
        if (sh[slot_of_key(key)] == key) {
            best = key;
            break;
        }
    }
    cursor = c;
    if (__builtin_expect(!late.empty(), 0)) {
        while (!late.empty() && !live(late.front())) {
            std::pop_heap(late.begin(), late.end());
            late.pop_back();
        }
        if (!late.empty() && late.front() > best) best = late.front();
    }
    ready_picked = 0;
    if (best == 0) return 0;
    int64_t k = slot_of_key(best);
    int32_t p = record_of(k);
    // A record above `id_end` made ready by a plain write: only records up
    // to `id_end` may run, and the scan knows which one comes next.
    if (p > id_end) return pick_by_scan();
    ready_picked = p;
    picked_slot = k;
    return p;
}

bool ready_logging = false;

void ready_log_picks(bool on) {
    ready_logging = on;
    picks.clear();
}

const std::vector<int32_t>& ready_picks() { return picks; }

void ready_log_pick(int32_t p) { picks.push_back(p); }

}  // namespace qor
