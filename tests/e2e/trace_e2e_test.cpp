// The instruction trace (QORVANE_TRACE): exact lines of a small game with
// and without its line map, built-in calls with their arguments and
// results, the two filters, bad settings that stop the runtime before the
// game starts, and a trace that is complete on every way out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/run_util.h"

namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

// Built-ins of every kind (a result kept, a result dropped by CALLBD, no
// arguments, an entry without effect), more values on the stack than a
// line shows, then a second process that runs in every frame.
const char* kGame = R"(; The trace tests' game: built-ins of every kind, then a second process
; that runs in every frame.
global total
program main
    PUSH -5
    CALLB abs
    PUSH2 2, 10
    CALLBD pow
    CALLB is_playing_song
    CALLB stop_mode8
    PUSH4 1, 2, 3, 4
    POP
    CALLP helper
.wait:
    FRAME
    JMP .wait
end
process helper()
.loop:
    PUSH total
    INCPRE
    POP
    FRAME
    JMP .loop
end
)";

// Three frames of kGame, with its line map.
const char* kGameTrace = R"(F1 P1717 main @1598 game.qasm:4 TYPE 1 ; [0]
F1 P1717 main @1600 game.qasm:4 PARAMS 0 ; [0]
F1 P1717 main @1602 game.qasm:5 PUSH -5 ; [0]
F1 P1717 main @1604 game.qasm:6 CALLB abs ; [1] -5
F1 P1717 main @1604 game.qasm:6 abs(-5) -> 5
F1 P1717 main @1606 game.qasm:7 PUSH2 2, 10 ; [1] 5
F1 P1717 main @1609 game.qasm:8 CALLBD pow ; [3] 5 2 10
F1 P1717 main @1609 game.qasm:8 pow(2, 10) -> 1024
F1 P1717 main @1611 game.qasm:9 CALLB is_playing_song ; [1] 5
F1 P1717 main @1611 game.qasm:9 is_playing_song() -> 0
F1 P1717 main @1613 game.qasm:10 CALLB stop_mode8 ; [2] 5 0
F1 P1717 main @1613 game.qasm:10 stop_mode8(?) -> -
F1 P1717 main @1615 game.qasm:11 PUSH4 1, 2, 3, 4 ; [2] 5 0
F1 P1717 main @1620 game.qasm:12 POP ; [6] .. 1 2 3 4
F1 P1717 main @1621 game.qasm:13 CALLP 1626 ; [5] .. 0 1 2 3
F1 P1757 helper @1626 game.qasm:18 TYPE 2 ; [5] .. 0 1 2 3
F1 P1757 helper @1628 game.qasm:18 PARAMS 0 ; [5] .. 0 1 2 3
F1 P1757 helper @1630 game.qasm:20 PUSH 1597 ; [5] .. 0 1 2 3
F1 P1757 helper @1632 game.qasm:21 INCPRE ; [6] .. 1 2 3 1597
F1 P1757 helper @1633 game.qasm:22 POP ; [6] .. 1 2 3 1
F1 P1757 helper @1634 game.qasm:23 FRAME ; [5] .. 0 1 2 3
F1 P1717 main @1623 game.qasm:15 FRAME ; [6] .. 1 2 3 1757
F2 P1717 main @1624 game.qasm:16 JMP 1623 ; [0]
F2 P1717 main @1623 game.qasm:15 FRAME ; [0]
F2 P1757 helper @1635 game.qasm:24 JMP 1630 ; [0]
F2 P1757 helper @1630 game.qasm:20 PUSH 1597 ; [0]
F2 P1757 helper @1632 game.qasm:21 INCPRE ; [1] 1597
F2 P1757 helper @1633 game.qasm:22 POP ; [1] 2
F2 P1757 helper @1634 game.qasm:23 FRAME ; [0]
F3 P1717 main @1624 game.qasm:16 JMP 1623 ; [0]
F3 P1717 main @1623 game.qasm:15 FRAME ; [0]
F3 P1757 helper @1635 game.qasm:24 JMP 1630 ; [0]
F3 P1757 helper @1630 game.qasm:20 PUSH 1597 ; [0]
F3 P1757 helper @1632 game.qasm:21 INCPRE ; [1] 1597
F3 P1757 helper @1633 game.qasm:22 POP ; [1] 3
F3 P1757 helper @1634 game.qasm:23 FRAME ; [0]
)";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::string last_line(const std::string& text) {
    std::vector<std::string> l = lines_of(text);
    return l.empty() ? "" : l.back();
}

// The game assembled into a fresh folder; its trace goes to another one,
// as the person chooses: the trace is not the game's file.
struct Traced {
    std::string dir, qor, trace;
    explicit Traced(const std::string& name, const char* source = kGame) {
        dir = e2e::fresh_dir("trace_" + name);
        qor = e2e::assemble(dir, "game", source);
        trace = e2e::fresh_dir("trace_" + name + "_out") + "/trace.txt";
    }
    e2e::RunResult run(Env env, const std::string& frames = "3") const {
        env.push_back({"QORVANE_TRACE", trace});
        env.push_back({"QORVANE_MAX_FRAMES", frames});
        env.push_back({"QORVANE_QUIET", "1"});
        return e2e::run_game(qor, {}, env, dir);
    }
    std::string text() const { return e2e::read_file(trace); }
};

TEST(Trace, EveryInstructionAndBuiltinOfASmallGameWithItsLineMap) {
    Traced t("exact");
    ASSERT_FALSE(t.qor.empty());
    e2e::RunResult r = t.run({});
    EXPECT_EQ(r.status, 26) << r.out << r.err;
    EXPECT_EQ(t.text(), kGameTrace);
    // The reference's example lines are lines of this trace.
    std::istringstream doc(e2e::read_file(QOR_REFERENCE));
    bool in_section = false;
    int shown = 0;
    for (std::string line; std::getline(doc, line);) {
        if (line.rfind("## ", 0) == 0) in_section = line == "## The trace";
        if (in_section && std::regex_match(line, std::regex(R"(F\d+ .*)"))) {
            shown++;
            EXPECT_NE(std::string(kGameTrace).find(line + "\n"), std::string::npos) << line;
        }
    }
    EXPECT_GE(shown, 3);
    // Nothing but the game's own files where it runs.
    EXPECT_EQ(e2e::list_dir(t.dir), (std::vector<std::string>{"game.qasm", "game.qor", "game.qor.map"}));
}

TEST(Trace, WithoutALineMapTypesAreCodesAndThereIsNoSourceLine) {
    Traced t("no_map");
    ASSERT_FALSE(t.qor.empty());
    ASSERT_EQ(std::remove((t.qor + ".map").c_str()), 0);
    e2e::RunResult r = t.run({});
    EXPECT_EQ(r.status, 26) << r.out << r.err;
    std::vector<std::string> got = lines_of(t.text());
    ASSERT_GE(got.size(), 16u);
    EXPECT_EQ(got[0], "F1 P1717 1 @1598 - TYPE 1 ; [0]");
    EXPECT_EQ(got[4], "F1 P1717 1 @1604 - abs(-5) -> 5");
    EXPECT_EQ(got[15], "F1 P1757 2 @1626 - TYPE 2 ; [5] .. 0 1 2 3");
    // Every line is the mapped one with the code for the name and "-"
    // for the place.
    std::string expected = std::regex_replace(kGameTrace, std::regex(" main @"), " 1 @");
    expected = std::regex_replace(expected, std::regex(" helper @"), " 2 @");
    expected = std::regex_replace(expected, std::regex(" game\\.qasm:[0-9]+ "), " - ");
    EXPECT_EQ(t.text(), expected);
}

// The address on a line: "@N".
int64_t address_of(const std::string& line) {
    size_t at = line.find(" @");
    return at == std::string::npos ? -1 : std::stoll(line.substr(at + 2));
}

TEST(Trace, FiltersKeepExactlyTheMatchingLines) {
    struct Case {
        const char* what;
        Env env;
        bool (*keep)(const std::string& line);
    } cases[] = {
        {"type by name", {{"QORVANE_TRACE_PROCESS", "helper"}},
         [](const std::string& l) { return l.find(" helper @") != std::string::npos; }},
        {"type by code", {{"QORVANE_TRACE_PROCESS", "2"}},
         [](const std::string& l) { return l.find(" helper @") != std::string::npos; }},
        // A built-in's line goes with its CALLB's address.
        {"addresses", {{"QORVANE_TRACE_ADDRESS", "1604-1611"}},
         [](const std::string& l) { return address_of(l) >= 1604 && address_of(l) <= 1611; }},
        {"one address", {{"QORVANE_TRACE_ADDRESS", "1630-1630"}},
         [](const std::string& l) { return address_of(l) == 1630; }},
        {"both", {{"QORVANE_TRACE_PROCESS", "main"}, {"QORVANE_TRACE_ADDRESS", "1620-1640"}},
         [](const std::string& l) {
             return l.find(" main @") != std::string::npos && address_of(l) >= 1620 && address_of(l) <= 1640;
         }},
    };
    Traced t("filters");
    ASSERT_FALSE(t.qor.empty());
    std::vector<std::string> all = lines_of(kGameTrace);
    for (const Case& c : cases) {
        e2e::RunResult r = t.run(c.env);
        EXPECT_EQ(r.status, 26) << c.what << r.err;
        std::string expected;
        for (const std::string& l : all)
            if (c.keep(l)) expected += l + "\n";
        ASSERT_FALSE(expected.empty()) << c.what;
        EXPECT_EQ(t.text(), expected) << c.what;
    }
}

TEST(Trace, BadSettingsStopTheRuntimeBeforeTheGameStarts) {
    Traced t("bad");
    ASSERT_FALSE(t.qor.empty());
    std::string folder = t.dir + "/folder";
    mkdir(folder.c_str(), 0755);
    struct Case {
        Env env;
        const char* message;
    } cases[] = {
        {{{"QORVANE_TRACE_ADDRESS", "1600"}},
         "qorvane: QORVANE_TRACE_ADDRESS=1600: not a range FROM-TO of word addresses (such as 1597-1640)\n"},
        {{{"QORVANE_TRACE_ADDRESS", "1700-1600"}}, "qorvane: QORVANE_TRACE_ADDRESS=1700-1600: the range ends before it starts\n"},
        {{{"QORVANE_TRACE_ADDRESS", "-5-10"}},
         "qorvane: QORVANE_TRACE_ADDRESS=-5-10: not a range FROM-TO of word addresses (such as 1597-1640)\n"},
        {{{"QORVANE_TRACE_PROCESS", "0"}}, "qorvane: QORVANE_TRACE_PROCESS=0: not a type code (1 or more) or a block name\n"},
        {{{"QORVANE_TRACE_PROCESS", "ship"}}, "qorvane: QORVANE_TRACE_PROCESS=ship: no block of that name in the line map\n"},
        {{{"QORVANE_TRACE_PROCESS", "help er"}},
         "qorvane: QORVANE_TRACE_PROCESS=help er: not a type code (1 or more) or a block name\n"},
    };
    for (const Case& c : cases) {
        std::remove(t.trace.c_str());
        e2e::RunResult r = t.run(c.env);
        EXPECT_EQ(r.status, 26) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(t.text(), "") << c.message;
    }
    // A trace file that cannot be written.
    e2e::RunResult dir_trace =
        e2e::run_game(t.qor, {}, {{"QORVANE_TRACE", folder}, {"QORVANE_QUIET", "1"}, {"QORVANE_MAX_FRAMES", "3"}}, t.dir);
    EXPECT_EQ(dir_trace.status, 26);
    EXPECT_NE(dir_trace.err.find("qorvane: QORVANE_TRACE=" + folder + ": cannot write the trace there: Is a directory\n"),
              std::string::npos)
        << dir_trace.err;
    // A name needs the map.
    ASSERT_EQ(std::remove((t.qor + ".map").c_str()), 0);
    e2e::RunResult no_map = t.run({{"QORVANE_TRACE_PROCESS", "helper"}});
    EXPECT_EQ(no_map.status, 26);
    EXPECT_NE(no_map.err.find("qorvane: QORVANE_TRACE_PROCESS=helper: the program has no line map to look the name "
                              "up in; give the type code\n"),
              std::string::npos)
        << no_map.err;
    EXPECT_EQ(t.text(), "");
}

TEST(Trace, NothingIsWrittenWithoutTheVariableEvenWithTheHeaderFlag) {
    std::string dir = e2e::fresh_dir("trace_flag");
    std::string qor = e2e::assemble(dir, "game", std::string(".trace\n") + kGame);
    ASSERT_FALSE(qor.empty());
    e2e::RunResult r = e2e::run_game(qor, {}, {{"QORVANE_MAX_FRAMES", "3"}, {"QORVANE_TRACE_PROCESS", "helper"}}, dir);
    EXPECT_EQ(r.status, 26);
    EXPECT_NE(r.err.find("qorvane: QORVANE_TRACE_PROCESS has no effect without QORVANE_TRACE\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(e2e::list_dir(dir), (std::vector<std::string>{"game.qasm", "game.qor", "game.qor.map"}));
}

// The ways out that do not come back: the trace ends with the instruction
// or the built-in call that ended the game, written whole.
TEST(Trace, IsCompleteOnEveryWayOut) {
    struct Case {
        const char* name;
        const char* source;
        const char* events;  // scripted input, or nullptr
        int status;
        std::string last;    // the trace's last line after "game.qasm:N "
    } cases[] = {
        {"exit", "program main\n    PUSH 7\n    PUSH 3\n    CALLB exit\nend\n", nullptr, 3, "exit(7, 3) -> no return"},
        {"run_time_error", "program main\n    PUSH 0\n    CALLB malloc\n    RET\nend\n", nullptr, 26,
         "malloc(0) -> no return"},
        {"fault", "program main\n    PUSH 1\n    PUSH 0\n    QUOT\n    RET\nend\n", nullptr, 26,
         "QUOT ; [2] 1 0"},
        // A process that never yields in frame 2, ended by closing the
        // window: the watchdog stops it at a jump. Its trace runs past the
        // tracer's buffer many times over.
        {"quit_request", "program main\n    FRAME\n.spin:\n    JMP .spin\nend\n", "2 quit\n", 26,
         "JMP 1602 ; [0]"},
    };
    for (const Case& c : cases) {
        Traced t(c.name, c.source);
        ASSERT_FALSE(t.qor.empty()) << c.name;
        Env env;
        if (c.events) {
            ASSERT_TRUE(e2e::write_file(t.dir + "/events.txt", c.events));
            env.push_back({"QORVANE_EVENTS", t.dir + "/events.txt"});
        }
        e2e::RunResult r = t.run(env, "10");
        EXPECT_EQ(r.status, c.status) << c.name << r.out << r.err;
        std::string text = t.text();
        ASSERT_FALSE(text.empty()) << c.name;
        EXPECT_EQ(text.back(), '\n') << c.name;
        std::string last = last_line(text);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(last, m, std::regex(R"(F\d+ P\d+ main @\d+ game\.qasm:\d+ (.*))"))) << last;
        EXPECT_EQ(m[1].str(), c.last) << c.name;
        std::remove(t.trace.c_str());  // tens of megabytes for the spinning one
    }
}

TEST(Trace, IsCompleteWhenASignalEndsTheGame) {
    Traced t("signal", e2e::kRunawayProgram);
    ASSERT_FALSE(t.qor.empty());
    pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("QORVANE_SPLASH_MS", "0", 1);
        setenv("QORVANE_CLOCK", "virtual", 1);
        setenv("QORVANE_TRACE", t.trace.c_str(), 1);
        if (chdir(t.dir.c_str()) != 0) _exit(127);
        execl(QORVANE_BIN, QORVANE_BIN, t.qor.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // The time-out only keeps a broken runtime from hanging the run.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (access((t.dir + "/spinning").c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(pid, SIGTERM);
    int st = 0;
    waitpid(pid, &st, 0);
    ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << WTERMSIG(st);
    EXPECT_EQ(WEXITSTATUS(st), 26);
    std::string text = t.text();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::string last = last_line(text);
    EXPECT_TRUE(std::regex_match(last, std::regex(R"(F2 P\d+ main @\d+ game\.qasm:7 JMP \d+ ; \[0\])"))) << last;
    EXPECT_NE(text.find(" fopen("), std::string::npos);
}

}  // namespace
