// A process that loops for ever without a frame statement: the person's
// quit requests still end the game, as they always do (status 26, the
// frame dump written). The time-outs only keep a broken runtime from
// hanging the test run; nothing here is timed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/e2e/pcx_reader.h"
#include "tests/e2e/run_util.h"

namespace {

void expect_frame_dump(const std::string& path) {
    std::string bytes = e2e::read_file(path);
    pcxtest::Image img;
    ASSERT_EQ(pcxtest::read_pcx(bytes, img), "") << path;
    EXPECT_EQ(img.width, 320);
    EXPECT_EQ(img.height, 200);
}

struct Request {
    const char* name;
    const char* events;
};

// Events are delivered at frame starts: these arrive at the start of frame
// 2 and are read before the process starts spinning.
const Request kScripted[] = {
    {"window_closed", "2 quit\n"},
    {"alt_x", "2 keydown lalt mod=lalt\n2 keydown x mod=lalt\n"},
    {"control_escape", "2 keydown lctrl mod=lctrl\n2 keydown escape mod=lctrl\n"},
};

class ScriptedQuit : public ::testing::TestWithParam<Request> {};

TEST_P(ScriptedQuit, EndsTheRunawayGame) {
    const Request& q = GetParam();
    std::string dir = e2e::fresh_dir(std::string("watchdog_") + q.name);
    std::string qor = e2e::assemble(dir, "runaway", e2e::kRunawayProgram);
    ASSERT_FALSE(qor.empty());
    ASSERT_TRUE(e2e::write_file(dir + "/events.txt", q.events));
    e2e::RunResult r = e2e::run_game(
        qor, {}, {{"QORVANE_EVENTS", dir + "/events.txt"}, {"QORVANE_SHOT", dir + "/shot.pcx"}}, dir);
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.status, 26) << r.out << r.err;
    EXPECT_TRUE(e2e::read_file(dir + "/spinning").empty() && access((dir + "/spinning").c_str(), F_OK) == 0)
        << "the process reached its loop";
    expect_frame_dump(dir + "/shot.pcx");
}

INSTANTIATE_TEST_SUITE_P(Requests, ScriptedQuit, ::testing::ValuesIn(kScripted),
                         [](const ::testing::TestParamInfo<Request>& info) { return info.param.name; });

// Starts the runtime on the program; returns its pid.
pid_t spawn_game(const std::string& qor, const std::string& dir) {
    pid_t pid = fork();
    if (pid == 0) {
        freopen((dir + "/stdout.txt").c_str(), "w", stdout);
        freopen((dir + "/stderr.txt").c_str(), "w", stderr);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("QORVANE_SPLASH_MS", "0", 1);
        setenv("QORVANE_CLOCK", "virtual", 1);
        setenv("QORVANE_SHOT", (dir + "/shot.pcx").c_str(), 1);
        if (chdir(dir.c_str()) != 0) _exit(127);
        execl(QORVANE_BIN, QORVANE_BIN, qor.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Waits for the child; -1 when it did not end within the time-out (it is
// then killed).
int wait_status(pid_t pid, int timeout_s) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
    for (;;) {
        int st = 0;
        if (waitpid(pid, &st, WNOHANG) == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : 1000 + WTERMSIG(st);
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

class SignalledQuit : public ::testing::TestWithParam<int> {};

TEST_P(SignalledQuit, EndsTheRunawayGame) {
    int sig = GetParam();
    std::string dir = e2e::fresh_dir("watchdog_signal_" + std::to_string(sig));
    std::string qor = e2e::assemble(dir, "runaway", e2e::kRunawayProgram);
    ASSERT_FALSE(qor.empty());
    pid_t pid = spawn_game(qor, dir);
    ASSERT_GT(pid, 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (access((dir + "/spinning").c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    bool spinning = access((dir + "/spinning").c_str(), F_OK) == 0;
    if (spinning) kill(pid, sig);
    int status = wait_status(pid, spinning ? 60 : 1);
    ASSERT_TRUE(spinning) << e2e::read_file(dir + "/stdout.txt") << e2e::read_file(dir + "/stderr.txt");
    EXPECT_EQ(status, 26) << e2e::read_file(dir + "/stdout.txt") << e2e::read_file(dir + "/stderr.txt");
    expect_frame_dump(dir + "/shot.pcx");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalledQuit, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "sigterm" : "sigint");
                         });

}  // namespace
