// The traced fetch loop runs games exactly as the shipped one does, while
// it writes a well-formed line for every step; and the filter settings are
// read strictly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>

#include "runtime/interpreter.h"
#include "runtime/trace_settings.h"
#include "runtime/tracer.h"
#include "tests/runtime/random_program.h"

using namespace qor;
using namespace qortest;

namespace {

// parse_trace_range returns null on success and a reason otherwise; these cases accept only two
// plain decimal bounds joined by one hyphen, the first not above the second and neither above
// 2147483647, so signs, spaces, hex, a third bound and overflow all fail.
TEST(TraceSettings, AddressRanges) {
    struct Case {
        const char* text;
        bool good;
        int64_t from, to;
    } cases[] = {
        {"1597-1640", true, 1597, 1640},
        {"0-0", true, 0, 0},
        {"2147483647-2147483647", true, 2147483647, 2147483647},
        {"1640-1597", false, 0, 0},
        {"1597", false, 0, 0},
        {"1597-", false, 0, 0},
        {"-1640", false, 0, 0},
        {"-5-10", false, 0, 0},
        {"1597 - 1640", false, 0, 0},
        {"0x10-0x20", false, 0, 0},
        {"1-2-3", false, 0, 0},
        {"1-2147483648", false, 0, 0},
        {"99999999999999999999-1", false, 0, 0},
    };
    for (const Case& c : cases) {
        // Both start at -1, which no good case expects, so a parse that reports success without
        // writing the bounds still fails.
        int64_t from = -1, to = -1;
        const char* why = parse_trace_range(c.text, from, to);
        EXPECT_EQ(why == nullptr, c.good) << c.text;
        if (c.good) {
            EXPECT_EQ(std::make_pair(from, to), std::make_pair(c.from, c.to)) << c.text;
        }
    }
}

// A positive decimal up to 2147483647 is stored as the code; a word of letters, digits and
// underscores is taken as a name and stored as -1; zero, a sign, trailing characters, punctuation
// and spaces are refused.
TEST(TraceSettings, ProcessTypes) {
    struct Case {
        const char* text;
        bool good;
        int32_t code;  // -1: a name, looked up later
    } cases[] = {
        {"3", true, 3},
        {"2147483647", true, 2147483647},
        {"ship", true, -1},
        {"big_ship2", true, -1},
        {"0", false, 0},
        {"2147483648", false, 0},
        {"3x", false, 0},
        {"-3", false, 0},
        {"ship!", false, 0},
        {"a ship", false, 0},
    };
    for (const Case& c : cases) {
        // -99 matches neither a number nor the name marker -1, so a success that never writes the
        // code fails.
        int32_t code = -99;
        const char* why = parse_trace_process(c.text, code);
        EXPECT_EQ(why == nullptr, c.good) << c.text;
        if (c.good) {
            EXPECT_EQ(code, c.code) << c.text;
        }
    }
}

// Both lines of the trace format, with or without the line map.
const std::regex kLine(
    R"(F\d+ P\d+ (\w+|-?\d+) @\d+ (\S+:\d+|-) )"
    R"(((\.word -?\d+|[A-Z0-9]+( \S+(, -?\d+)*)?) ; \[\d+\]( \.\.)?( -?\d+)*|\w+(/\w+)?\((\?|-?\d+(, -?\d+)*)?\) -> (-?\d+|-|no return)))");

TEST(TracedLoop, RunsRandomProgramsAsTheShippedLoop) {
    std::string path = testing::TempDir() + "qorvane_trace_test_" + std::to_string(getpid()) + ".txt";
    int64_t lines = 0, calls = 0;
    for (int seed = 1; seed <= 40; seed++) {
        // One chooser for each build, both from the same seed, so the shipped and traced runs each
        // get a program built from the same choices.
        Choices a{uint64_t(seed)}, b{uint64_t(seed)};
        Code code = random_program(a);
        RunOutcome shipped = run_outcome(code, 8, false);
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        trace_begin(f, path.c_str(), TraceFilter{});
        // Only the fetch loop differs: the same program and frame count run through
        // nucleo_exec_traced.
        RunOutcome traced = run_outcome(random_program(b), 8, false, nucleo_exec_traced);
        finish_trace();
        ASSERT_EQ(traced, shipped) << "seed " << seed;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line); lines++) {
            ASSERT_TRUE(std::regex_match(line, kLine)) << "seed " << seed << ": " << line;
            // " -> " occurs only in the call form of kLine, so this counts built-in calls.
            if (line.find(" -> ") != std::string::npos) calls++;
        }
    }
    std::remove(path.c_str());
    // The programs run many instructions and call built-ins.
    EXPECT_GT(lines, 40 * 100);
    EXPECT_GT(calls, 40);
}

}  // namespace
