// sin, cos, tan, asin, acos, atan, atan2 in the game's units: angles in
// thousandths of a degree, ratios scaled by 1000.
#include <cmath>

#include "library/builtins.h"
#include "library/maths_units.h"
#include "runtime/errors.h"

namespace qor {

namespace {

// The libm result rounded to single, times 1000 in single.
int32_t ratio_times_1000(double libm_result) { return truncate_i32(float(libm_result) * 1000.0f); }

// An angle in radians from libm, rounded to single, back in our units.
int32_t to_angle(double radians) { return truncate_i32(double(float(radians)) * K); }

// The quotient v / 1000 taken in single.
double thousandths(int32_t v) { return double(float(v) / 1000.0f); }

// One representative of a's class modulo a full turn in -180000..180000.
// A turn is 360000 while the window -179999..179999 holds only 359999
// values, so the class of 180000 has two representatives; both give a
// tangent that truncates to 0, so which one is kept does not show.
int32_t half_turn_range(int32_t a) {
    a %= 360000;
    if (a > 180000) a -= 360000;
    if (a < -180000) a += 360000;
    return a;
}

}  // namespace

void bi_sin() { result(ratio_times_1000(std::sin(rad(arg(0))))); }

void bi_cos() { result(ratio_times_1000(std::cos(rad(arg(0))))); }

void bi_tan() {
    int32_t a = half_turn_range(arg(0));
    if (a == 90000) {
        result(INT32_MAX);
    } else if (a == -90000) {
        result(INT32_MIN);
    } else {
        result(ratio_times_1000(std::tan(rad(a))));
    }
}

void bi_asin() {
    int32_t v = arg(0);
    if (v < -1000 || v > 1000) {
        e(171);
        result(0);
        return;
    }
    result(to_angle(std::asin(thousandths(v))));
}

void bi_acos() {
    int32_t v = arg(0);
    if (v < -1000 || v > 1000) {
        e(171);
        result(0);
        return;
    }
    result(to_angle(std::acos(thousandths(v))));
}

void bi_atan() { result(to_angle(std::atan(thousandths(arg(0))))); }

void bi_atan2() { result(to_angle(std::atan2(double(float(arg(0))), double(float(arg(1)))))); }

}  // namespace qor
