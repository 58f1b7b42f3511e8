// The maths built-ins take any 32-bit values from a game: none may crash,
// overflow a signed integer or convert an out-of-range float (the
// sanitizers of this build trap each), and process ids that are no
// record must never be read through.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "library/builtins.h"
#include "library/maths.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "runtime/scheduler.h"

namespace {

constexpr int32_t AREA = 3001, REC = 40, RECORDS = 4;

// A bare image with a few process records; the running process is the
// second one.
void set_up() {
    qor::allocate_memory(AREA + REC * RECORDS + 2);
    qor::iloc_len = REC;
    qor::id_init = AREA;
    qor::id_end = AREA + REC * (RECORDS - 1);
    for (int32_t p = AREA; p <= qor::id_end; p += REC) qor::mem[p] = p;
    qor::id = AREA + REC;
    qor::ignore_errors = 1;  // asin / acos out of range must return 0
    qor::init_sin_cos();
}

int32_t call(void (*fn)(), const int32_t* a) {
    std::memcpy(&qor::pila[1], a, 4 * sizeof(int32_t));
    qor::sp = 1;
    fn();
    return qor::pila[1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (set_up(), true);
    (void)ready;
    int32_t a[6] = {};
    std::memcpy(a, data, size < sizeof a ? size : sizeof a);
    using namespace qor;
    // a[4], a[5]: positions of the running process and of a target.
    mem[id + L_pos_x] = a[4];
    mem[id + L_pos_y] = a[5];
    mem[id_end + L_pos_x] = a[5];
    mem[id_end + L_pos_y] = a[4];
    mem[id + L_rotation] = a[1];
    void (*const fns[])() = {bi_get_distx, bi_get_disty, bi_fget_dist, bi_fget_angle, bi_sqrt, bi_pow,
                             bi_near_angle, bi_sin, bi_cos, bi_tan, bi_asin, bi_acos, bi_atan, bi_atan2,
                             bi_rand, bi_get_dist, bi_get_angle, bi_advance, bi_x_advance};
    for (auto fn : fns) call(fn, a);
    int32_t target[4] = {id_end, 0, 0, 0};
    call(bi_get_dist, target);
    call(bi_get_angle, target);
    if (size > sizeof a) call(bi_rand_seed, a);
    return 0;
}
