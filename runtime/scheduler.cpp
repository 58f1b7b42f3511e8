#include "runtime/scheduler.h"

#include <cstring>
#include <vector>

#include "input/input.h"
#include "input/scripted_events.h"
#include "render/render.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "runtime/process_ops.h"
#include "runtime/ready_queue.h"
#include "runtime/watchdog.h"

namespace qor {

int32_t id_init = 0, id_start = 0, id_end = 0, iloc = 0, iloc_pub_len = 0;
double ireloj = 100.0 / 24, freloj = 100.0 / 24;
int32_t max_saltos = 0, volcados_saltados = 0, saltar_volcado = 0, ultimo_reloj = 0;
float ffps = 24;
int32_t old_restore_type = 0, old_dump_type = 0;
uint32_t splashtime = 0, oldticks = 0;

namespace {

struct Segment {
    int32_t first = 0, last = 0;
    std::vector<int32_t> values;
    bool used = false;
};
std::vector<Segment> segments;
std::vector<int32_t> free_segments;

Segment* segment_of(int32_t handle) {
    if (handle <= 0 || size_t(handle) > segments.size()) return nullptr;
    Segment& s = segments[size_t(handle) - 1];
    return s.used ? &s : nullptr;
}

int32_t& word(int32_t p, int32_t off) { return mem[p + off]; }

// A clock reading this far (hundredths) below the due time has wrapped.
constexpr double CLOCK_WRAPPED = 1e6;

}  // namespace

int32_t save_stack_segment(int32_t first, int32_t last) {
    int32_t handle;
    if (!free_segments.empty()) {
        handle = free_segments.back();
        free_segments.pop_back();
    } else {
        segments.emplace_back();
        handle = int32_t(segments.size());
    }
    Segment& s = segments[size_t(handle) - 1];
    s.used = true;
    s.first = first;
    s.last = last;
    s.values.assign(pila + first, pila + last + 1);
    return handle;
}

int32_t restore_stack_segment(int32_t handle) {
    Segment* s = segment_of(handle);
    if (!s) return -1;
    std::memcpy(pila + s->first, s->values.data(), s->values.size() * sizeof(int32_t));
    int32_t last = s->last;
    release_stack_segment(handle);
    return last;
}

void set_segment_top(int32_t handle, int32_t v) {
    if (Segment* s = segment_of(handle)) s->values.back() = v;
}

void release_stack_segment(int32_t handle) {
    if (Segment* s = segment_of(handle)) {
        s->used = false;
        s->values.clear();
        free_segments.push_back(handle);
    }
}

void clear_stack_segments() {
    segments.clear();
    free_segments.clear();
}

int32_t find_free_slot_scan(bool for_call) {
    // The records below free_search_from are known to be in use: with
    // thousands of long-lived processes, a short-lived one's record is
    // found without passing them all again. The reference pick of the
    // tests scans from the first record, to compare against.
    int32_t n = id_start;
    if (free_search_from > n && !ready_reference_pick)
        n += int32_t((int64_t(free_search_from) - n) / iloc_len * iloc_len);
    for (; n <= id_end; n += iloc_len)
        if (word(n, L_status) == ST_FREE) break;
    if (n > id_end) n = new_slot_past_end(for_call);
    // The next search looks at this record again: a template or a clone
    // may have left it free.
    free_search_from = n;
    return n;
}

void elimina_proceso(int32_t p) { remove_process(p); }

void adopt_orphans(int32_t child) {
    // The children go to the init process. The walk is bounded: links are
    // plain words the game can corrupt.
    int32_t oldest = child;
    int64_t steps = int64_t(imem_max) / iloc_len + 1;
    for (;;) {
        rec(oldest, L_parent_id) = id_init;
        note_store(int64_t(oldest) + L_parent_id);
        rec(oldest, L_caller_id) = 0;
        note_store(int64_t(oldest) + L_caller_id);
        int32_t next = rec(oldest, L_older_sibling);
        if (next == 0 || --steps <= 0) break;
        oldest = next;
    }
    int32_t k = rec(id_init, L_child_id);
    if (k != 0) {
        rec(oldest, L_older_sibling) = k;
        note_store(int64_t(oldest) + L_older_sibling);
        rec(k, L_younger_sibling) = oldest;
        note_store(int64_t(k) + L_younger_sibling);
    }
    rec(id_init, L_child_id) = child;
}

void wake_caller(int32_t a) {
    rec(a, L_done_flag) = 0;
    rec(a, L_status) = ST_ALIVE;
    ready_touch(a);
}

void reset_pacing() {
    ireloj = freloj = 100.0 / 24;
    max_saltos = volcados_saltados = saltar_volcado = ultimo_reloj = 0;
    ffps = 24;
}

int64_t frame_count = 0;

void frame_start() {
    frame_count++;
    mem[G_last_char] = 0;
    mem[G_last_key] = 0;
    deliver_scripted_events(frame_count);
    tecla();

    for (int32_t p = id_start; p <= id_end; p += iloc_len)
        if (word(p, L_status) == ST_KILLED) elimina_proceso(p);

    clock_advance(ireloj);
    // Timers are game-writable words and the clock itself wraps after
    // about 248 days: both sums wrap in 32 bits.
    uint32_t elapsed = uint32_t(get_reloj()) - uint32_t(ultimo_reloj);
    for (int n = 0; n < 10; n++) mem[G_timer + n] = int32_t(uint32_t(mem[G_timer + n]) + elapsed);

    if (get_reloj() > ultimo_reloj) {
        float d = float(get_reloj() - ultimo_reloj);
        ffps = (9.0f * ffps + 100.0f / d) / 10.0f;
        mem[G_fps] = int32_t(ffps);
    }
    ultimo_reloj = get_reloj();

    int32_t now = get_reloj();
    // The clock wraps after about 248 days of play and then reads far
    // below the due time: pacing starts afresh from the clock instead of
    // waiting for it to climb back.
    if (now < freloj - CLOCK_WRAPPED) freloj = now;
    if (now > freloj + ireloj / 3) {
        if (volcados_saltados < max_saltos) {
            saltar_volcado = 1;
            volcados_saltados++;
            freloj += ireloj;
        } else {
            volcados_saltados = 0;
            saltar_volcado = 0;
            freloj = double(float(get_reloj())) + ireloj;
        }
    } else {
        // Just below the wrap the due time may pass INT_MAX: it wraps too.
        clock_wait_until(int32_t(uint32_t(int64_t(freloj))));
        freloj += ireloj;
        volcados_saltados = 0;
        saltar_volcado = 0;
    }

    for (int32_t p = id_start; p <= id_end; p += iloc_len) word(p, L_done_flag) = 0;

    readmouse();
    if (mem[G_joystick_active] != 0) read_joy();
    watchdog_frame_started();
    settle_taps();
}

void mainloop() {
    if (splashtime > 0) {
        clock_advance(ireloj);
        if (qor_ticks() - oldticks < splashtime) {
            tecla();
            settle_taps();
            return;
        }
        splashtime = 0;
    }
    frame_start();
    old_dump_type = mem[G_dump_mode];
    old_restore_type = mem[G_restore_mode];
    ready_rebuild();
    for (;;) {
        ide = ready_pick();
        if (ide == 0) break;
        ready_note_pick(ide);
        int32_t& percent = word(ide, L_frame_percent);
        if (percent > 99) {
            percent -= 100;
            word(ide, L_done_flag) = 1;
            ready_not_ready(ide);
            continue;
        }
        id = ide;
        ip = word(ide, L_resume_ip);
        if (!valid_word(ip)) fatal_message("Process %d resumes at %d, outside the program's memory.", ide, ip);
        sp = 0;
        int32_t handle = word(ide, L_saved_stack);
        if (handle != 0) {
            int32_t last = restore_stack_segment(handle);
            sp = last >= 0 ? last : 0;
            word(ide, L_saved_stack) = 0;
        }
        // Whatever the run changed in its own record (a yield, an end, a
        // store) it has told the queue already.
        nucleo_exec_run();
        id = ide;
    }
    frame_end();
}

bool frame_ran() { return splashtime == 0; }

void bi_set_fps() {
    int32_t fps = pila[sp], skips = pila[sp + 1];
    max_saltos = skips < 0 ? 0 : skips > 10 ? 10 : skips;
    if (fps <= 3) {
        fps = 4;
        ireloj = 25;
    } else if (fps > 100) {
        fps = 100;
        ireloj = 1;
    } else {
        ireloj = 100.0 / fps;
    }
    pila[sp] = fps;
}

}  // namespace qor
