// Each file in cases/ is a program with its expectations in comments:
//   ; status: N            exit status (default 26)
//   ; stdout: text         one line of the game's output, in order: together
//                          they must be the last lines of standard output
//                          (start-up diagnostics come before them)
//   ; stdout-has: text     text that must appear in standard output
//   ; stdout-lacks: text   text that must not appear in standard output
//   ; env: NAME=value      extra environment
//   ; args: a b c          game arguments
//   ; events: line         a line of the scripted input (QORVANE_EVENTS)
// The runner assembles it, runs the real runtime headless with the
// splash off and the virtual clock, and compares.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/e2e/run_util.h"

namespace {

struct CaseFile {
    std::string name, source;
};

std::vector<CaseFile> load_cases() {
    std::vector<CaseFile> cases;
    if (DIR* d = opendir(E2E_CASES_DIR)) {
        while (dirent* ent = readdir(d)) {
            std::string n = ent->d_name;
            if (n.size() > 5 && n.substr(n.size() - 5) == ".qasm")
                cases.push_back({n.substr(0, n.size() - 5), e2e::read_file(std::string(E2E_CASES_DIR) + "/" + n)});
        }
        closedir(d);
    }
    std::sort(cases.begin(), cases.end(), [](const CaseFile& a, const CaseFile& b) { return a.name < b.name; });
    return cases;
}

void PrintTo(const CaseFile& c, std::ostream* os) { *os << c.name; }

class Cases : public ::testing::TestWithParam<CaseFile> {};

TEST_P(Cases, RunsAsExpected) {
    const CaseFile& c = GetParam();
    int status = 26;
    std::string expected_out;
    std::vector<std::string> has, lacks;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> args;
    std::string events;
    std::istringstream in(c.source);
    for (std::string line; std::getline(in, line);) {
        auto value = [&](const char* key) -> const char* {
            std::string k = std::string("; ") + key + ":";
            if (line.compare(0, k.size(), k) != 0) return nullptr;
            size_t p = k.size();
            if (p < line.size() && line[p] == ' ') p++;
            return line.c_str() + p;
        };
        if (const char* v = value("status")) status = std::atoi(v);
        if (const char* v = value("stdout")) expected_out += std::string(v) + "\n";
        if (const char* v = value("stdout-has")) has.push_back(v);
        if (const char* v = value("stdout-lacks")) lacks.push_back(v);
        if (const char* v = value("env")) {
            std::string kv = v;
            size_t eq = kv.find('=');
            env.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
        }
        if (const char* v = value("events")) events += std::string(v) + "\n";
        if (const char* v = value("args")) {
            std::istringstream a(v);
            for (std::string w; a >> w;) args.push_back(w);
        }
    }
    std::string dir = e2e::fresh_dir(c.name);
    std::string qor = e2e::assemble(dir, c.name, c.source);
    ASSERT_FALSE(qor.empty());
    if (!events.empty()) {
        e2e::write_file(dir + "/events.txt", events);
        env.emplace_back("QORVANE_EVENTS", dir + "/events.txt");
    }
    e2e::RunResult r = e2e::run_game(qor, args, env, dir);
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.status, status) << "stdout:\n" << r.out << "stderr:\n" << r.err;
    ASSERT_GE(r.out.size(), expected_out.size()) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - expected_out.size()), expected_out) << "whole output:\n" << r.out;
    if (!expected_out.empty() && r.out.size() > expected_out.size()) {
        EXPECT_EQ(r.out[r.out.size() - expected_out.size() - 1], '\n') << "the expected lines are whole lines";
    }
    for (const auto& h : has) EXPECT_NE(r.out.find(h), std::string::npos) << h << " missing from:\n" << r.out;
    for (const auto& l : lacks) EXPECT_EQ(r.out.find(l), std::string::npos) << l << " found in:\n" << r.out;
}

INSTANTIATE_TEST_SUITE_P(Programs, Cases, ::testing::ValuesIn(load_cases()),
                         [](const ::testing::TestParamInfo<CaseFile>& info) { return info.param.name; });

}  // namespace
