// The real window: the runtime draws into an X server (Xvfb) whose screen
// is exactly the game's size, the test grabs the screen, and what the
// window shows must match both the picture worked out here and the frame
// dump the runtime writes on its way out. On a larger screen the window is
// scaled, and it must show the frame dump enlarged by its factor.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/pcx_reader.h"
#include "tests/e2e/run_util.h"

namespace {

constexpr int W = 320, H = 200;

uint8_t pattern(int x, int y) { return uint8_t(((x / 4) ^ (y / 4) * 5) & 255); }
// Colour i of the game's palette, 6-bit components.
void colour(int i, int& r, int& g, int& b) {
    r = (i * 3) & 63;
    g = (i * 5 + 20) & 63;
    b = (i * 7 + 40) & 63;
}

// Draws `pattern` with the palette above, then runs frames until the file
// "stop" appears in its directory and exits with status 5.
const char* GAME = R"(
global x, y, c, f
init restore_mode = 1
program main
.colours:                   ; set_color(c, c * 3 & 63, (c * 5 + 20) & 63, (c * 7 + 40) & 63)
    PUSHG c
    PUSHG c
    MULI 3
    PUSH 63
    AND
    PUSHG c
    MULI 5
    ADDI 20
    PUSH 63
    AND
    PUSHG c
    MULI 7
    ADDI 40
    PUSH 63
    AND
    CALLB set_color
    POP
    PUSH c
    INCPRE
    PUSH 256
    GE
    JF .colours
.rows:
    PUSH x
    PUSH 0
    ASSIGNPOP
.cols:                      ; put_pixel(x, y, (x / 4 ^ y / 4 * 5) & 255)
    PUSHG x
    PUSHG y
    PUSHG x
    QUOTI 4
    PUSHG y
    QUOTI 4
    MULI 5
    XOR
    PUSH 255
    AND
    CALLB put_pixel
    POP
    PUSH x
    INCPRE
    PUSH 320
    GE
    JF .cols
    PUSH y
    INCPRE
    PUSH 200
    GE
    JF .rows
.wait:
    FRAME
    PUSH "stop"
    PUSH "r"
    CALLB fopen
    PUSH 0
    NE
    JF .wait
    PUSH ""
    PUSH 5
    CALLB exit
end
)";

// An X server of our own, on a display number it picks itself. It must not
// reset when its last client leaves (each grab is a client that comes and
// goes): a reset refuses connections for a moment, and a game starting
// then finds no display.
class XServer {
   public:
    bool start(std::string& error, int screen_w = W, int screen_h = H) {
        int fds[2];
        if (pipe(fds) != 0) return error = "pipe", false;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            std::string geometry = std::to_string(screen_w) + "x" + std::to_string(screen_h) + "x24";
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", geometry.c_str(), "-nolisten",
                  "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char ch;
        while (read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
        close(fds[0]);
        if (number.empty()) return error = "Xvfb did not start (is the xvfb package installed?)", false;
        display_ = ":" + number;
        return true;
    }
    const std::string& display() const { return display_; }
    ~XServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

   private:
    pid_t pid_ = -1;
    std::string display_;
};

// Why the last grab failed.
std::string last_grab_error;

// The X screen (or, with a name, the window of that name) as w * h * 3
// bytes of red, green, blue; empty on failure or another size.
std::string grab(const std::string& display, const std::string& dir, int w = W, int h = H,
                 const std::string& window_name = "") {
    std::string xwd = dir + "/screen.xwd", rgb = dir + "/screen.rgb";
    std::vector<std::string> which = {"-root"};
    if (!window_name.empty()) which = {"-name", window_name};
    std::vector<std::string> argv = {"/usr/bin/xwd", "-silent", "-display", display, "-out", xwd};
    argv.insert(argv.begin() + 1, which.begin(), which.end());
    e2e::RunResult r = e2e::run(argv);
    if (r.status != 0) return last_grab_error = "xwd: " + r.err, "";
    r = e2e::run({"/usr/bin/convert", xwd, "-depth", "8", "rgb:" + rgb});
    if (r.status != 0) return last_grab_error = "convert: " + r.err, "";
    std::string bytes = e2e::read_file(rgb);
    if (bytes.size() != size_t(w) * size_t(h) * 3)
        return last_grab_error = "a picture of " + std::to_string(bytes.size() / 3) + " pixels", "";
    return bytes;
}

// First pixel where `screen` differs from `expected(x, y, rgb)`, or -1.
template <typename F>
long first_difference(const std::string& screen, F expected) {
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            uint8_t want[3];
            expected(x, y, want);
            const char* got = screen.data() + (size_t(y) * W + size_t(x)) * 3;
            for (int k = 0; k < 3; k++)
                if (uint8_t(got[k]) != want[k]) return long(y) * W + x;
        }
    return -1;
}

TEST(Window, ShowsTheFrameTheDumpHolds) {
    XServer x;
    std::string error;
    ASSERT_TRUE(x.start(error)) << error;
    std::string dir = e2e::fresh_dir("window");
    std::string qor = e2e::assemble(dir, "window", GAME);
    ASSERT_FALSE(qor.empty());

    e2e::RunResult game;
    std::thread runner([&] {
        game = e2e::run({QORVANE_BIN, qor},
                        {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", x.display()}, {"QORVANE_SPLASH_MS", "0"},
                         {"QORVANE_SHOT", dir + "/shot.pcx"}},
                        dir, 90);
    });

    // The picture shows once the fade-in from black is over.
    auto drawn = [](int px, int py, uint8_t* rgb) {
        int r, g, b;
        colour(pattern(px, py), r, g, b);
        rgb[0] = uint8_t(r * 4);
        rgb[1] = uint8_t(g * 4);
        rgb[2] = uint8_t(b * 4);
    };
    std::string screen;
    long diff = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        screen = grab(x.display(), dir);
        if (!screen.empty() && (diff = first_difference(screen, drawn)) < 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    e2e::write_file(dir + "/stop", "");
    runner.join();
    ASSERT_FALSE(screen.empty()) << "the X screen could not be grabbed";
    EXPECT_LT(diff, 0) << "the window differs from the drawn picture at pixel (" << diff % W << ", " << diff / W
                       << ")\n"
                       << game.out << game.err;
    EXPECT_EQ(game.status, 5) << game.out << game.err;

    pcxtest::Image dump;
    ASSERT_EQ(pcxtest::read_pcx(e2e::read_file(dir + "/shot.pcx"), dump), "");
    ASSERT_EQ(dump.width, W);
    ASSERT_EQ(dump.height, H);
    auto dumped = [&](int px, int py, uint8_t* rgb) {
        uint8_t i = dump.pixels[size_t(py) * W + size_t(px)];
        for (int k = 0; k < 3; k++) rgb[k] = dump.palette[3 * i + k];
    };
    diff = first_difference(screen, dumped);
    EXPECT_LT(diff, 0) << "the window differs from the frame dump at pixel (" << diff % W << ", " << diff / W << ")";
}

// On a 1024x768 screen the window takes the largest factor that fits in
// about 90 % of it (2), or the factor asked for; each run must show the
// frame dump enlarged, rows 6/5 taller with 4:3 aspect correction.
TEST(Window, ScaledShowsTheFrameDumpEnlarged) {
    XServer x;
    std::string error;
    ASSERT_TRUE(x.start(error, 1024, 768)) << error;
    std::string dir = e2e::fresh_dir("window_scaled");
    std::string qor = e2e::assemble(dir, "window", GAME);
    ASSERT_FALSE(qor.empty());
    struct Run {
        const char* scale;  // nullptr: from the desktop
        const char* aspect;
        int w, h;
    };
    for (const Run& run : {Run{nullptr, "1:1", 640, 400}, Run{"3", "4:3", 960, 720}}) {
        std::string what = std::string("factor ") + (run.scale ? run.scale : "from the desktop") + ", aspect " + run.aspect;
        std::remove((dir + "/stop").c_str());
        std::remove((dir + "/shot.pcx").c_str());
        std::vector<std::pair<std::string, std::string>> env = {
            {"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", x.display()}, {"QORVANE_SPLASH_MS", "0"},
            {"QORVANE_SHOT", dir + "/shot.pcx"}, {"QORVANE_ASPECT", run.aspect}};
        if (run.scale) env.emplace_back("QORVANE_SCALE", run.scale);
        e2e::RunResult game;
        std::thread runner([&] { game = e2e::run({QORVANE_BIN, qor}, env, dir, 90); });

        // The window pixel (wx, wy) shows game pixel (wx / factor, wy * h / rows).
        int factor = run.w / W;
        auto enlarged = [&](int wx, int wy, uint8_t* rgb) {
            int r, g, b;
            colour(pattern(wx / factor, wy * H / run.h), r, g, b);
            rgb[0] = uint8_t(r * 4);
            rgb[1] = uint8_t(g * 4);
            rgb[2] = uint8_t(b * 4);
        };
        auto differs = [&](const std::string& screen, auto expected) {
            for (int wy = 0; wy < run.h; wy++)
                for (int wx = 0; wx < run.w; wx++) {
                    uint8_t want[3];
                    expected(wx, wy, want);
                    const char* got = screen.data() + (size_t(wy) * size_t(run.w) + size_t(wx)) * 3;
                    for (int k = 0; k < 3; k++)
                        if (uint8_t(got[k]) != want[k]) return long(wy) * run.w + wx;
                }
            return -1L;
        };
        std::string screen;
        long diff = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            screen = grab(x.display(), dir, run.w, run.h, "Qorvane");
            if (!screen.empty() && (diff = differs(screen, enlarged)) < 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        std::string tree;
        if (screen.empty()) tree = e2e::run({"/usr/bin/xwininfo", "-root", "-tree", "-display", x.display()}).out;
        e2e::write_file(dir + "/stop", "");
        runner.join();
        ASSERT_FALSE(screen.empty()) << what << ": no window of " << run.w << "x" << run.h << " could be grabbed ("
                                     << last_grab_error << ") on " << x.display() << "\n"
                                     << game.out << game.err << tree;
        EXPECT_LT(diff, 0) << what << ": the window differs from the enlarged picture at (" << diff % run.w << ", "
                           << diff / run.w << ")\n"
                           << game.out << game.err;
        EXPECT_EQ(game.status, 5) << game.out << game.err;

        // The frame dump keeps the game's size; enlarged, it is the window.
        pcxtest::Image dump;
        ASSERT_EQ(pcxtest::read_pcx(e2e::read_file(dir + "/shot.pcx"), dump), "") << what;
        ASSERT_EQ(dump.width, W) << what;
        ASSERT_EQ(dump.height, H) << what;
        auto dumped = [&](int wx, int wy, uint8_t* rgb) {
            uint8_t i = dump.pixels[size_t(wy * H / run.h) * W + size_t(wx / factor)];
            for (int k = 0; k < 3; k++) rgb[k] = dump.palette[3 * i + k];
        };
        diff = differs(screen, dumped);
        EXPECT_LT(diff, 0) << what << ": the window differs from the enlarged frame dump at (" << diff % run.w << ", "
                           << diff / run.w << ")";
    }
}

// Starts the runtime without waiting for it; the test ends it.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
            const std::string& cwd) {
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        if (chdir(cwd.c_str()) != 0) _exit(127);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

TEST(Window, ShowsTheStartUpImageFirst) {
    XServer x;
    std::string error;
    ASSERT_TRUE(x.start(error)) << error;
    std::string dir = e2e::fresh_dir("window_splash");
    // The image as built into the runtime, written out by its generator.
    std::string bin = QORVANE_BIN;
    std::string generator = bin.substr(0, bin.rfind('/')) + "/make_splash";
    ASSERT_EQ(e2e::run({generator, dir + "/splash.cpp", dir + "/splash.bmp"}).status, 0);
    std::string bmp = e2e::read_file(dir + "/splash.bmp");
    ASSERT_EQ(bmp.size(), 256138u);
    std::string qor = e2e::assemble(dir, "window", GAME);
    ASSERT_FALSE(qor.empty());

    pid_t pid = spawn({QORVANE_BIN, qor}, {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", x.display()},
                                           {"QORVANE_SPLASH_MS", "600000"}}, dir);
    ASSERT_GT(pid, 0);
    // The image is shown with a palette of its own colours: exactly.
    auto same = [&](const std::string& screen) {
        for (int y = 0; y < H; y++)
            for (int px = 0; px < W; px++) {
                const auto* p = reinterpret_cast<const uint8_t*>(bmp.data()) + 138 + (size_t(H - 1 - y) * W + size_t(px)) * 4;
                const auto* got = reinterpret_cast<const uint8_t*>(screen.data()) + (size_t(y) * W + size_t(px)) * 3;
                if (got[0] != p[2] || got[1] != p[1] || got[2] != p[0]) return false;
            }
        return true;
    };
    bool shown = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!shown && std::chrono::steady_clock::now() < deadline) {
        std::string screen = grab(x.display(), dir);
        shown = !screen.empty() && same(screen);
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(shown) << "the start-up image never showed in the window";
}

}  // namespace
