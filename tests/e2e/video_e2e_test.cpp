// The real runtime, headless: the frame dump (QORVANE_SHOT) on every way
// out, the size set_mode gives the screen, and how long the start-up image
// holds the game back under the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/e2e/pcx_reader.h"
#include "tests/e2e/run_util.h"

namespace {

// The picture every game here draws on the background, and the palette it
// sets, worked out independently of the runtime.
uint8_t pattern(int x, int y) { return uint8_t((x ^ (y * 3)) & 255); }
void palette_entry(int i, int& r, int& g, int& b) {
    r = i & 63;
    g = (i >> 2) & 63;
    b = 63 - (i & 63);
}

// A game that sets the whole palette, switches to `mode` (0: keeps
// 320x200), draws `pattern` over a w x h screen, lets two frames present
// it, then runs `tail`.
std::string drawing_game(int mode, int w, int h, const std::string& tail, const std::string& extra = "") {
    std::string s = R"(
global x, y, c
init restore_mode = 1       ; the whole background is copied every frame
)" + extra + R"(
program main
)";
    if (mode) s += "    PUSH " + std::to_string(mode) + "\n    CALLB set_mode\n    POP\n";
    s += R"(
    PUSH c
    PUSH 0
    ASSIGNPOP
.colours:                   ; set_color(c, c & 63, (c >> 2) & 63, 63 - (c & 63))
    PUSHG c
    PUSHG c
    PUSH 63
    AND
    PUSHG c
    PUSH 2
    SHR
    PUSH 63
    AND
    PUSH 63
    PUSHG c
    PUSH 63
    AND
    SUB
    CALLB set_color
    POP
    PUSH c
    INCPRE
    PUSH 256
    GE
    JF .colours

    PUSH y
    PUSH 0
    ASSIGNPOP
.rows:
    PUSH x
    PUSH 0
    ASSIGNPOP
.cols:                      ; put_pixel(x, y, (x ^ y * 3) & 255)
    PUSHG x
    PUSHG y
    PUSHG x
    PUSHG y
    MULI 3
    XOR
    PUSH 255
    AND
    CALLB put_pixel
    POP
    PUSH x
    INCPRE
    PUSH )" + std::to_string(w) +
         R"(
    GE
    JF .cols
    PUSH y
    INCPRE
    PUSH )" + std::to_string(h) +
         R"(
    GE
    JF .rows
    FRAME
    FRAME
)" + tail + "end\n";
    return s;
}

void expect_dump(const std::string& path, int w, int h, const std::string& what) {
    pcxtest::Image img;
    std::string problem = pcxtest::read_pcx(e2e::read_file(path), img);
    ASSERT_EQ(problem, "") << what << ": " << path;
    ASSERT_EQ(img.width, w) << what;
    ASSERT_EQ(img.height, h) << what;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            ASSERT_EQ(img.pixels[size_t(y) * size_t(w) + size_t(x)], pattern(x, y)) << what << " at " << x << "," << y;
    for (int i = 0; i < 256; i++) {
        int r, g, b;
        palette_entry(i, r, g, b);
        ASSERT_EQ(img.palette[3 * i], r * 4) << what << ": the game's palette, entry " << i;
        ASSERT_EQ(img.palette[3 * i + 1], g * 4) << what << ", entry " << i;
        ASSERT_EQ(img.palette[3 * i + 2], b * 4) << what << ", entry " << i;
    }
}

struct WayOut {
    const char* name;
    std::string tail;
    std::string extra;  // declarations
    int status;
    const char* env;  // one NAME=value, or nullptr
    const char* says;  // on standard output
};

TEST(FrameDump, IsWrittenOnEveryWayOut) {
    const WayOut ways[] = {
        {"normal_end", "    RET\n", "", 26, nullptr, ""},
        {"exit_builtin", "    PUSH \"bye\"\n    PUSH 7\n    CALLB exit\n", "", 7, nullptr, "bye"},
        {"runtime_error", "    PUSH 0\n    CALLB malloc\n    RET\n", "", 26, nullptr, "Error 181 (malloc)"},
        {"fatal_stop",
         ".spawn:\n    CALLP idle\n    POP\n    JMP .spawn\n    RET\n",
         ".max_processes 4\nprocess idle()\n.forever:\n    FRAME\n    JMP .forever\nend\n", 26, nullptr,
         "Error: Too many process!"},
        {"frame_limit", ".again:\n    FRAME\n    JMP .again\n", "", 26, "QORVANE_MAX_FRAMES=6", ""},
    };
    for (const WayOut& w : ways) {
        std::string dir = e2e::fresh_dir(std::string("dump_") + w.name);
        std::string qor = e2e::assemble(dir, w.name, drawing_game(0, 320, 200, w.tail, w.extra));
        ASSERT_FALSE(qor.empty()) << w.name;
        std::vector<std::pair<std::string, std::string>> env = {{"QORVANE_SHOT", dir + "/shot.pcx"}};
        if (w.env) {
            std::string kv = w.env;
            env.emplace_back(kv.substr(0, kv.find('=')), kv.substr(kv.find('=') + 1));
        }
        e2e::RunResult r = e2e::run_game(qor, {}, env, dir);
        EXPECT_EQ(r.status, w.status) << w.name << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find(w.says), std::string::npos) << w.name << "\n" << r.out;
        expect_dump(dir + "/shot.pcx", 320, 200, w.name);
    }
}

TEST(FrameDump, HasTheSizeSetModeGave) {
    struct Case {
        int code, w, h;
    };
    // 320240 comes from the mode list; 400300 is not listed.
    for (Case c : {Case{320240, 320, 240}, Case{400300, 400, 300}}) {
        std::string name = "mode_" + std::to_string(c.code);
        std::string dir = e2e::fresh_dir(name);
        std::string qor = e2e::assemble(dir, name, drawing_game(c.code, c.w, c.h, "    RET\n"));
        ASSERT_FALSE(qor.empty());
        e2e::RunResult r = e2e::run_game(qor, {}, {{"QORVANE_SHOT", dir + "/shot.pcx"}}, dir);
        EXPECT_EQ(r.status, 26) << r.out << r.err;
        std::string set = "Set mode: " + std::to_string(c.w) + "," + std::to_string(c.h) + "\n";
        EXPECT_NE(r.out.find(set), std::string::npos) << r.out;
        expect_dump(dir + "/shot.pcx", c.w, c.h, name);
    }
}

TEST(FrameDump, AnUnwritablePathIsReportedAndTheStatusKept) {
    std::string dir = e2e::fresh_dir("dump_unwritable");
    std::string qor = e2e::assemble(dir, "g", drawing_game(0, 320, 200, "    PUSH \"\"\n    PUSH 3\n    CALLB exit\n"));
    ASSERT_FALSE(qor.empty());
    e2e::RunResult r = e2e::run_game(qor, {}, {{"QORVANE_SHOT", dir + "/no/such/dir/shot.pcx"}}, dir);
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("could not write the frame dump"), std::string::npos) << r.err;
}

// Without any video device the game still runs, composes its frames and
// writes its dump; the runtime says once that it has no window.
TEST(FrameDump, IsWrittenWhenNoWindowCanBeMade) {
    std::string dir = e2e::fresh_dir("dump_no_window");
    std::string qor = e2e::assemble(dir, "g", drawing_game(0, 320, 200, "    PUSH \"\"\n    PUSH 4\n    CALLB exit\n"));
    ASSERT_FALSE(qor.empty());
    e2e::RunResult r = e2e::run_game(
        qor, {}, {{"SDL_VIDEODRIVER", "no-such-driver"}, {"QORVANE_SHOT", dir + "/shot.pcx"}}, dir);
    EXPECT_EQ(r.status, 4) << r.out << r.err;
    EXPECT_NE(r.out.find("No window of 320x200"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("setting up screen for first time"), std::string::npos) << "asked again every frame:\n" << r.out;
    expect_dump(dir + "/shot.pcx", 320, 200, "no window");
}

// Under the virtual clock every pass of the main loop is one frame period
// (100/24 hundredths). While the image shows, passes run no process; the
// first frame then advances the clock once more, and the game exits with
// the value its timer has reached.
TEST(StartUpImage, HoldsTheGameBackForItsDuration) {
    const std::string game = R"(
program main
    PUSH ""
    PUSHG timer[0]
    CALLB exit
end
)";
    std::string dir = e2e::fresh_dir("splash_timing");
    std::string qor = e2e::assemble(dir, "g", game);
    ASSERT_FALSE(qor.empty());
    for (int ms : {0, 900, 1900}) {
        // Passes until `ms` milliseconds have gone, then the first frame.
        int passes = int(std::ceil(ms / (1000.0 / 24)));
        int expected = int(std::floor((passes + 1) * 100.0 / 24));
        e2e::RunResult r = e2e::run_game(qor, {}, {{"QORVANE_SPLASH_MS", std::to_string(ms)}}, dir);
        EXPECT_EQ(r.status, expected) << ms << " ms\n" << r.out << r.err;
    }
}

}  // namespace
