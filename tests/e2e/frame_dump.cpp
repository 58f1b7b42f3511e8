/*
 * Runs an assembled game with QORVANE_SHOT pointing at shot.pcx in the game's own folder, decodes
 * that dump, and compares two frames pixel by pixel in row-major order. Failures are non-fatal
 * expectations on the current test, so callers always get back a vector of w x h pixels.
 */
#include "tests/e2e/frame_dump.h"

#include <gtest/gtest.h>

#include "tests/e2e/pcx_reader.h"
#include "tests/e2e/run_util.h"

namespace e2e {

std::vector<uint8_t> last_frame_pixels(const std::string& name, const std::string& game, int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h), 0);
    std::string dir = fresh_dir(name);
    std::string qor = assemble(dir, name, game);
    EXPECT_FALSE(qor.empty());
    if (qor.empty()) return px;
    RunResult r = run_game(qor, {}, {{"QORVANE_SHOT", dir + "/shot.pcx"}}, dir);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    pcxtest::Image img;
    std::string problem = pcxtest::read_pcx(read_file(dir + "/shot.pcx"), img);
    EXPECT_EQ(problem, "");
    // A dump of the wrong size is not reported here; the zero frame is returned instead.
    if (problem.empty() && img.width == w && img.height == h) px = img.pixels;
    return px;
}

std::string first_difference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, int w, int h) {
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            size_t i = size_t(y) * size_t(w) + size_t(x);
            if (got[i] != want[i])
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(got[i]) +
                       ", expected " + std::to_string(want[i]);
        }
    return "";
}

}  // namespace e2e
