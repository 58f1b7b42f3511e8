// Scroll and mode-7 planes composed by the real runtime, headless, read
// back from the frame dump. The games paint their graphs with a formula;
// every expected pixel is worked out here from the same formula and the
// planes' rules (camera regions, parallax, projection).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/frame_dump.h"
#include "tests/e2e/pcx_reader.h"
#include "tests/e2e/run_util.h"

namespace {

constexpr int W = 320, H = 200;

// paint(graph, w, h, kx, ky, m, base, holes): pixel (x, y) of file-0 graph
// `graph` becomes base + (x * kx + y * ky) % m, or 0 where holes is set
// and (x + y) % 4 is 0.
const char* PAINT = R"(
function paint(g, w, h, kx, ky, m, base, holes)
    private g, w, h, kx, ky, m, base, holes, x, y, c
    PUSHLADDR y
    PUSH 0
    ASSIGNPOP
.rows:
    PUSHL y
    PUSHL h
    LT
    JF .done
    PUSHLADDR x
    PUSH 0
    ASSIGNPOP
.cols:
    PUSHL x
    PUSHL w
    LT
    JF .next_row
    PUSHLADDR c
    PUSHL base
    PUSHL x
    PUSHL kx
    MUL
    PUSHL y
    PUSHL ky
    MUL
    ADD
    PUSHL m
    REM
    ADD
    ASSIGNPOP
    PUSHL holes
    JF .put
    PUSHL x
    PUSHL y
    ADD
    PUSH 4
    REM
    PUSH 0
    EQ
    JF .put
    PUSHLADDR c
    PUSH 0
    ASSIGNPOP
.put:
    PUSH 0
    PUSHL g
    PUSHL x
    PUSHL y
    PUSHL c
    CALLB map_put_pixel
    POP
    PUSHLADDR x
    INCPRE
    POP
    JMP .cols
.next_row:
    PUSHLADDR y
    INCPRE
    POP
    JMP .rows
.done:
    PUSH 0
    RETV
end
)";

int painted(int x, int y, int kx, int ky, int m, int base, bool holes) {
    if (holes && (x + y) % 4 == 0) return 0;
    return base + (x * kx + y * ky) % m;
}

int floor_mod(long long a, long long m) { return int(((a % m) + m) % m); }

struct Frame {
    std::vector<uint8_t> px = std::vector<uint8_t>(size_t(W) * H, 0);
    uint8_t& at(int x, int y) { return px[size_t(y) * W + x]; }
    uint8_t at(int x, int y) const { return px[size_t(y) * W + x]; }
};

Frame dump_of(const std::string& name, const std::string& game) {
    Frame f;
    f.px = e2e::last_frame_pixels(name, game, W, H);
    return f;
}

std::string first_difference(const Frame& got, const Frame& want) { return e2e::first_difference(got.px, want.px, W, H); }

std::string frames(int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += "    FRAME\n";
    return s;
}

// A two-layer repeating plane in the window (20, 10) 100x60 follows a
// camera process that lives in it, with an inner region (60, 30) 20x20
// and the default parallax ratio 200 (no outer region). The camera walks (3, 2) a frame from (40, 30).
TEST(PlanesComposed, ATwoLayerPlaneFollowsItsCameraThroughTheInnerRegion) {
    constexpr int FRAMES = 30;
    std::string game = R"(
global front, back, dot, cam
program main
    PUSH scroll.inner_region    ; start-up gives every record its defaults
    PUSH 2
    ASSIGNPOP
    PUSH front
    PUSH2 64, 48
    PUSH2 0, 0
    PUSH 1
    CALLB new_map
    ASSIGNPOP
    PUSHG front
    PUSH2 64, 48
    PUSH3 3, 5, 100
    PUSH2 1, 1
    CALLP paint
    POP
    PUSH back
    PUSH2 50, 40
    PUSH2 0, 0
    PUSH 1
    CALLB new_map
    ASSIGNPOP
    PUSHG back
    PUSH2 50, 40
    PUSH3 1, 2, 50
    PUSH2 150, 0
    CALLP paint
    POP
    PUSH dot
    PUSH2 5, 5
    PUSH2 2, 2
    PUSH 250
    CALLB new_map
    ASSIGNPOP
    PUSH 1
    PUSH2 20, 10
    PUSH2 100, 60
    CALLB define_region
    POP
    PUSH 2
    PUSH2 60, 30
    PUSH2 20, 20
    CALLB define_region
    POP
    PUSH2 0, 0
    PUSHG front
    PUSHG back
    PUSH2 1, 15
    CALLB start_scroll
    POP
    PUSH cam
    PUSHG dot
    PUSH2 40, 30
    CALLP camera
    ASSIGNPOP
    PUSH scroll.camera_id
    PUSHG cam
    ASSIGNPOP
)" + frames(FRAMES) + R"(
    PUSH ""
    PUSH 0
    CALLB exit
end
process camera(graphic, pos_x, pos_y)
    PUSHLADDR coord_space
    PUSH 1
    ASSIGNPOP
.walk:
    PUSHLADDR pos_x
    PUSH 3
    ADDSET
    POP
    PUSHLADDR pos_y
    PUSH 2
    ADDSET
    POP
    FRAME
    JMP .walk
end
)" + PAINT;

    // The plane before each composition k follows the camera at its k-th step.
    int fx = 0, fy = 0, bx = 0, by = 0, cx = 0, cy = 0;
    auto outside = [](int s, int lo, int hi) { return s < lo ? s - lo : s >= hi ? s - hi + 1 : 0; };
    for (int k = 1; k <= FRAMES; k++) {
        cx = 40 + 3 * k;
        cy = 30 + 2 * k;
        int dx = outside(20 + cx - fx, 60, 80), dy = outside(10 + cy - fy, 30, 50);
        fx += dx;
        fy += dy;
        bx += dx * 100 / 200;
        by += dy * 100 / 200;
    }
    ASSERT_GT(fx, 0) << "the camera left the inner region";
    Frame want;
    for (int k = 0; k < 60; k++)
        for (int j = 0; j < 100; j++) {
            int c = painted(floor_mod(fx + j, 64), floor_mod(fy + k, 48), 3, 5, 100, 1, true);
            if (c == 0) c = painted(floor_mod(bx + j, 50), floor_mod(by + k, 40), 1, 2, 50, 150, false);
            want.at(20 + j, 10 + k) = uint8_t(c);
        }
    // The camera's 5x5 dot, its centre at its place in the plane, cut to the window.
    for (int y = 10 + cy - fy - 2; y <= 10 + cy - fy + 2; y++)
        for (int x = 20 + cx - fx - 2; x <= 20 + cx - fx + 2; x++)
            if (x >= 20 && x < 120 && y >= 10 && y < 70) want.at(x, y) = 250;
    EXPECT_EQ(first_difference(dump_of("planes_scroll", game), want), "");
}

// A 64x64 floor seen from a camera process at (32, 60) facing -y, the
// camera 10 behind it and 16 high, the default focus 256, horizon 50, over the whole
// screen; an 8x8 graph stands at (32, 20) on its control point (4, 7).
TEST(PlanesComposed, AModeSevenFloorWithAProcessStandingOnIt) {
    std::string game = R"(
global map, post, cam
program main
    PUSH m7.camera_height       ; start-up gives every record its defaults
    PUSH 16
    ASSIGNPOP
    PUSH m7.camera_distance
    PUSH 10
    ASSIGNPOP
    PUSH m7.backdrop_color
    PUSH 7
    ASSIGNPOP
    PUSH map
    PUSH2 64, 64
    PUSH2 0, 0
    PUSH 1
    CALLB new_map
    ASSIGNPOP
    PUSHG map
    PUSH2 64, 64
    PUSH3 1, 3, 200
    PUSH2 1, 0
    CALLP paint
    POP
    PUSH post
    PUSH2 8, 8
    PUSH2 4, 7
    PUSH 251
    CALLB new_map
    ASSIGNPOP
    PUSH2 0, 0
    PUSHG map
    PUSH3 0, 0, 50
    CALLB start_mode7
    POP
    PUSH cam
    PUSH3 32, 60, 90000
    CALLP camera
    ASSIGNPOP
    PUSH m7.camera_id
    PUSHG cam
    ASSIGNPOP
    PUSHG post
    PUSH2 32, 20
    CALLP stander
    POP
)" + frames(2) + R"(
    PUSH ""
    PUSH 0
    CALLB exit
end
process camera(pos_x, pos_y, rotation)
.wait:
    FRAME
    JMP .wait
end
process stander(graphic, pos_x, pos_y)
    PUSHLADDR coord_space
    PUSH 2
    ASSIGNPOP
.wait:
    FRAME
    JMP .wait
end
)" + PAINT;

    // Facing -y (angle index 1024: sine 1, cosine 0) the camera stands 10
    // behind its process, at (32, 70); the right hand is +x.
    const long long mx = 32LL * 65536, my = 70LL * 65536;
    const int K = 256 * W / 320;
    Frame want;
    for (int r = 50; r < H; r++) {
        int t = 50 - r - 1;
        long long dist = -(16LL * 16384) / t;  // map step per column, 16.16
        long long X = mx - (W / 2) * dist, Y = my - K * dist;
        for (int i = 0; i < W; i++, X += dist) {
            long long px = X >> 16, py = Y >> 16;
            want.at(i, r) = px >= 0 && px < 64 && py >= 0 && py < 64 ? uint8_t(painted(int(px), int(py), 1, 3, 200, 1, false))
                                                                      : 7;
        }
    }
    // The stander: 40 ahead (u = 800 sixteenths), straight ahead, W' = 4096.
    const int u = 800, Wf = 256 * W / 20, A = 16;
    const int D = (A - (u - Wf) * A / u) / 4, T = ((A + 1000) - (u - Wf) * (A + 1000) / u) / 4;
    const int size = (T - D) * 100 / 1000, x = W / 2, y = 50 + D;
    const int left = x - 4 * size / 100, top = y - 7 * size / 100, side = 8 * size / 100;
    ASSERT_GT(side, 8);
    for (int j = top; j < top + side; j++)
        for (int i = left; i < left + side; i++) want.at(i, j) = 251;
    EXPECT_EQ(first_difference(dump_of("planes_mode7", game), want), "");
}

// The two examples run headless, and their planes fill the screen: the
// world's window covers it, the floor covers everything below the horizon.
TEST(PlanesComposed, TheExamplesRun) {
    struct Example {
        const char* name;
        int first_row;  // the plane's pixels start here
    } examples[] = {{"world", 0}, {"floor7", 70}};
    for (const Example& ex : examples) {
        SCOPED_TRACE(ex.name);
        std::string dir = e2e::fresh_dir(std::string("example_") + ex.name);
        std::string qor = e2e::assemble(dir, ex.name, e2e::read_file(std::string(EXAMPLES_DIR) + "/" + ex.name + ".qasm"));
        ASSERT_FALSE(qor.empty());
        e2e::RunResult r = e2e::run_game(qor, {}, {{"QORVANE_MAX_FRAMES", "60"}, {"QORVANE_SHOT", dir + "/shot.pcx"}}, dir);
        EXPECT_EQ(r.status, 26) << r.out << r.err;
        EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
        pcxtest::Image img;
        ASSERT_EQ(pcxtest::read_pcx(e2e::read_file(dir + "/shot.pcx"), img), "");
        ASSERT_EQ(img.width, W);
        size_t black = 0;
        for (size_t i = size_t(ex.first_row) * W; i < img.pixels.size(); i++) black += img.pixels[i] == 0;
        EXPECT_EQ(black, 0u);
    }
}

}  // namespace
