// tools/README.md's walk-through, followed step by step: its listing is
// the example game, and each command of its transcripts, run in order in
// one shell with the real qorasm and runtime, prints exactly the lines the
// README shows under it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_util.h"

namespace {

const char* kHeading = "## Walk-through: from source to trace";
const char* kGames[] = {"drops.qasm", "drops_fixed.qasm"};

struct Block {
    std::string info;  // what follows the opening fence: "qasm", "console" ...
    std::vector<std::string> lines;
};

// The fenced blocks of the walk-through's section, in order.
std::vector<Block> walkthrough_blocks() {
    std::istringstream in(e2e::read_file(QOR_TOOLS_README));
    std::vector<Block> out;
    bool inside_section = false, inside_block = false;
    for (std::string line; std::getline(in, line);) {
        if (!inside_block && line.rfind("## ", 0) == 0) inside_section = line == kHeading;
        if (!inside_section) continue;
        if (line.rfind("```", 0) == 0) {
            if (!inside_block) out.push_back({line.substr(3), {}});
            inside_block = !inside_block;
        } else if (inside_block) {
            out.back().lines.push_back(line);
        }
    }
    return out;
}

std::string folder(const std::string& path) { return path.substr(0, path.rfind('/')); }

TEST(Walkthrough, ItsListingIsTheExampleGame) {
    std::vector<std::string> listings;
    for (const Block& b : walkthrough_blocks())
        if (b.info == "qasm") {
            std::string text;
            for (const std::string& l : b.lines) text += l + "\n";
            listings.push_back(text);
        }
    ASSERT_EQ(listings.size(), 1u) << "the walk-through shows the game once";
    EXPECT_EQ(listings[0], e2e::read_file(std::string(EXAMPLES_DIR) + "/walkthrough/drops.qasm"));
}

TEST(Walkthrough, EveryCommandPrintsWhatTheReadmeShows) {
    struct Step {
        std::string command, expected;
    };
    std::vector<Step> steps;
    for (const Block& b : walkthrough_blocks()) {
        if (b.info != "console") continue;
        for (const std::string& l : b.lines) {
            if (l.rfind("$ ", 0) == 0)
                steps.push_back({l.substr(2), ""});
            else if (!steps.empty())
                steps.back().expected += l + "\n";
        }
    }
    ASSERT_GE(steps.size(), 8u) << "assemble, run, trace, read the trace, fix";

    // The README's scratch folder, with the example files copied in, and
    // the tools on the PATH.
    std::string dir = e2e::fresh_dir("walkthrough");
    for (const char* game : kGames)
        ASSERT_TRUE(e2e::write_file(dir + "/" + game,
                                    e2e::read_file(std::string(EXAMPLES_DIR) + "/walkthrough/" + game)));
    const char* path = std::getenv("PATH");
    std::string tools = folder(QORASM_BIN) + ":" + folder(QORVANE_BIN) + ":" + (path ? path : "/usr/bin:/bin");

    // One shell runs them all, in order (an `export` holds for what
    // follows); a marker line before each command cuts the output apart.
    const std::string marker = "--- walk-through step ";
    std::string script;
    for (size_t i = 0; i < steps.size(); i++)
        script += "echo '" + marker + std::to_string(i) + "'\n{ " + steps[i].command + "\n} 2>&1\n";
    e2e::RunResult r = e2e::run({"/bin/sh", "-c", script}, {{"PATH", tools}}, dir, 120);
    ASSERT_EQ(r.err, "");

    std::vector<std::string> got(steps.size());
    std::istringstream out(r.out);
    int current = -1;
    for (std::string line; std::getline(out, line);) {
        if (line.rfind(marker, 0) == 0)
            current = std::stoi(line.substr(marker.size()));
        else if (current >= 0)
            got[size_t(current)] += line + "\n";
    }
    for (size_t i = 0; i < steps.size(); i++) EXPECT_EQ(got[i], steps[i].expected) << "$ " << steps[i].command;
}

}  // namespace
