// The scheduler's pick: the ready process (status alive, not done this
// frame) with the highest priority, ties to the lowest id, among the
// records from `id_start` to `id_end` — the same answer a scan of every
// record gives, at a cost that does not grow with the number of records.
//
// The three words the pick depends on (status, done flag, priority) are
// plain memory words that the game may write at any time. The queue keeps
// a shadow of them per record slot and is told when they may have changed:
//   - the interpreter's own stores look up a byte map of the watched words
//     (`note_store`): one byte load and a branch per store;
//   - the runtime's process operations name the records they change
//     (`ready_touch`);
//   - code that may write anywhere (built-ins, string operations) marks
//     the whole table for a recheck (`ready_touch_all`), which costs a
//     compact pass over the records at the next pick.
// Between picks changes only pile up; each pick first brings the changed
// slots up to date, so it sees exactly the state a scan would.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

namespace qor {

// Byte map over every word the game can reach (index < `mem_limit`):
// nonzero where a record's status, done flag or priority lies. Only the
// part over the records is ever written; the rest stays unbacked zero pages.
extern const uint8_t* ready_watch;
// The words [ready_watch_lo, ready_watch_lo + ready_watch_span) hold records.
extern uint32_t ready_watch_lo;
extern uint32_t ready_watch_span;
// A fresh map for `words` words (called when game memory is laid out).
bool ready_reset_watch(uint32_t words);
// Set when something that may have written anywhere ran.
extern bool ready_all_dirty;
// Tests and the differential check: pick by scanning every record.
extern bool ready_reference_pick;

// The slots waiting for a recheck at the next pick: a flag per slot and
// the list of flagged ones. Inline, as every process call and return
// names its record here.
struct ReadyPending {
    int64_t first = 0;  // the first record (id_start)
    int64_t words = 1;  // words per record
    int64_t slots = 0;  // records the queue follows
    // Division by `words` as a multiply: words = odd << shift and `inverse`
    // is odd's inverse modulo 2^64 (see slot_of_record).
    uint64_t inverse = 1;
    int shift = 0;
    uint8_t* flag = nullptr;
    int32_t* list = nullptr;
    int64_t count = 0;
};
extern ReadyPending ready_pending;
extern int32_t ready_picked;  // the record of the last pick, 0 when none

// The search for a free record (scheduler.h) starts at this record: every
// record below it was in use when the search last looked. Whatever may
// free a record lowers it: a removal names its record, and the game's own
// writes to status words reach it through the notices that keep the pick
// exact (a word written, or "anything may have changed"). The runtime's
// other writes to statuses never write 0. So the search finds the same
// record as a scan from `id_start`.
extern int32_t free_search_from;
inline void ready_may_free(int32_t p) {
    if (p < free_search_from) free_search_from = p;
}
inline void ready_forget_free() { free_search_from = INT32_MIN; }

void ready_touch_word(uint32_t w);  // word `w` (a watched one) was written
// ready_touch given a word that is not the start of a record the queue
// follows (a link the game overwrote): every record is rechecked.
void ready_touch_odd();
inline void ready_touch_all() {
    ready_all_dirty = true;
    ready_forget_free();
}

// The slot of record `p`, or a number >= q.slots when `p` is not the
// start of a slot. Exact division by multiplying with the inverse of the
// odd part and rotating out the power of two: a multiple of `words` comes
// out as its quotient, anything else (a remainder, a negative distance)
// as a value above every slot. No division on every call and return.
inline uint64_t slot_of_record(const ReadyPending& q, int32_t p) {
    uint64_t r = uint64_t(int64_t(p) - q.first) * q.inverse;
    return q.shift ? (r >> q.shift) | (r << (64 - q.shift)) : r;
}
// Sets words, inverse and shift for records of `words` words (> 0).
void ready_set_divisor(ReadyPending& q, int64_t words);

// Record `p`'s ready state may have changed.
inline void ready_touch(int32_t p) {
    ReadyPending& q = ready_pending;
    uint64_t k = slot_of_record(q, p);
    if (__builtin_expect(k < uint64_t(q.slots), 1)) {
        if (!q.flag[k]) {
            q.flag[k] = 1;
            q.list[q.count++] = int32_t(k);
        }
        return;
    }
    ready_touch_odd();
}

void ready_forget_picked();
// Record `p` has just stopped being ready (its done flag set, or freed):
// the usual end of a run, so the process just picked costs no re-read.
inline void ready_not_ready(int32_t p) {
    if (p == ready_picked && p != 0)
        ready_forget_picked();
    else
        ready_touch(p);
}

// A store to word `w` (below `mem_limit`) by the running game.
inline void note_store(int64_t w) {
    if (__builtin_expect(ready_watch[w] != 0, 0)) ready_touch_word(uint32_t(w));
}

// Words [first, last] of the records were written: each watched one among
// them is noted (a process's private data or a text inside its record
// usually holds none).
void ready_touch_words(int64_t first, int64_t last);

// Bytes [first, last] of memory written by the runtime for the game (texts,
// block copies): only a write that reaches the records is looked at.
inline void note_store_bytes(int64_t first, int64_t last) {
    int64_t lo = int64_t(ready_watch_lo) * 4, hi = lo + int64_t(ready_watch_span) * 4;
    if (__builtin_expect(last >= lo && first < hi, 0)) ready_touch_words(first >> 2, last >> 2);
}

// Start of a frame's scheduling: reads every record afresh.
void ready_rebuild();
// The next process to run, or 0 when none is ready.
int32_t ready_pick();
// The reference: a scan of every record.
int32_t pick_by_scan();

// Optional log of the processes picked, in order (the differential check
// compares it between the two picks).
void ready_log_picks(bool on);
const std::vector<int32_t>& ready_picks();
extern bool ready_logging;
void ready_log_pick(int32_t p);
inline void ready_note_pick(int32_t p) {  // by the frame cycle
    if (__builtin_expect(ready_logging, 0)) ready_log_pick(p);
}

}  // namespace qor
