// Distances, angles between points and movement along an angle: the
// components get_distx / get_disty, the point built-ins fget_dist /
// fget_angle, and their process-relative forms get_dist, get_angle,
// advance and x_advance.
#include <cmath>
#include <cstdlib>

#include "library/builtins.h"
#include "library/maths.h"
#include "library/maths_units.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "runtime/scheduler.h"

namespace qor {

namespace {

int32_t wrap_sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t wrap_add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

// Distance of a vector. The vector is halved (and the scale doubled)
// until the squares and their sum fit in 32-bit integers: 45999^2 still
// does. The size test is made in 64 bits: in 32 bits |dx| + |dy| wraps
// for far-apart points (and |-2^31| stays negative), the halving loop
// stops at once and the squares overflow into a meaningless distance.
int32_t distance(int32_t dx, int32_t dy) {
    int32_t f = 1;
    while (std::llabs(int64_t(dx)) + std::llabs(int64_t(dy)) > 45999) {
        dx /= 2;
        dy /= 2;
        f *= 2;
    }
    double d = std::sqrt(double(dx * dx + dy * dy));
    return truncate_i32(double(f) * d);
}

// Angle of a vector (dy already points up); 0 for the null vector.
int32_t angle(int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0) return 0;
    return truncate_i32(double(float(std::atan2(double(dy), double(dx)))) * K);
}

// Process ids come from game data. A target is read only when it is one of
// our process records (the init process included). Its status is not
// looked at: a process that died this frame keeps its last position, and
// measuring to it is what the game asked. Anything else gives 0 for both
// the distance and the angle, without an error.
bool is_record(int32_t t) {
    int64_t off = int64_t(t) - id_init;
    return iloc_len > 0 && off >= 0 && t <= id_end && off % iloc_len == 0;
}

void move_running_process(int32_t a, int32_t d) {
    if (mem[id + L_coord_space] == 3) return;
    mem[id + L_pos_x] = wrap_add(mem[id + L_pos_x], get_distx(a, d));
    mem[id + L_pos_y] = wrap_add(mem[id + L_pos_y], get_disty(a, d));
}

}  // namespace

int32_t get_distx(int32_t a, int32_t d) { return truncate_i32(float(std::cos(rad(a))) * float(d)); }

// Up is negative on screen. The single-precision product is negated before
// truncating, which is the same for every result that fits; negating the
// truncated value instead would turn a product of exactly -2^31 back into
// -2^31.
int32_t get_disty(int32_t a, int32_t d) { return truncate_i32(-(float(std::sin(rad(a))) * float(d))); }

void bi_get_distx() { result(get_distx(arg(0), arg(1))); }
void bi_get_disty() { result(get_disty(arg(0), arg(1))); }

void bi_fget_dist() { result(distance(wrap_sub(arg(2), arg(0)), wrap_sub(arg(3), arg(1)))); }
void bi_fget_angle() { result(angle(wrap_sub(arg(2), arg(0)), wrap_sub(arg(1), arg(3)))); }

void bi_get_dist() {
    int32_t t = arg(0);
    if (!is_record(t)) {
        result(0);
        return;
    }
    result(distance(wrap_sub(mem[t + L_pos_x], mem[id + L_pos_x]), wrap_sub(mem[id + L_pos_y], mem[t + L_pos_y])));
}

void bi_get_angle() {
    int32_t t = arg(0);
    if (!is_record(t)) {
        result(0);
        return;
    }
    result(angle(wrap_sub(mem[t + L_pos_x], mem[id + L_pos_x]), wrap_sub(mem[id + L_pos_y], mem[t + L_pos_y])));
}

void bi_advance() {
    move_running_process(mem[id + L_rotation], arg(0));
    result(0);
}

void bi_x_advance() {
    move_running_process(arg(0), arg(1));
    result(0);
}

}  // namespace qor
