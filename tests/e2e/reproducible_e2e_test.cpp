// Headless runs that repeat exactly: the virtual clock fixes the random
// seed unless QORVANE_SEED names one, so the same scripted run draws the
// same frames.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/pcx_reader.h"
#include "tests/e2e/run_util.h"

namespace {

// Draws three numbers and ends with them, separated by spaces, as its
// message.
std::string draws_game() {
    const std::string draw = "    PUSH out\n    PUSH 0\n    PUSH 999999\n    CALLB rand\n    CALLB itoa\n    CALLBD strcat\n";
    const std::string space = "    PUSH out\n    PUSH \" \"\n    CALLBD strcat\n";
    return "string out[63] = \"\"\nprogram main\n" + draw + space + draw + space + draw +
           "    PUSH out\n    PUSH 0\n    CALLB exit\nend\n";
}

TEST(Reproducible, TheSeedComesFromTheSettingOrTheVirtualClock) {
    std::string dir = e2e::fresh_dir("seed");
    std::string qor = e2e::assemble(dir, "draws", draws_game());
    ASSERT_FALSE(qor.empty());
    auto draws = [&](std::vector<std::pair<std::string, std::string>> env) {
        e2e::RunResult r = e2e::run_game(qor, {}, env, dir);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        size_t start = r.out.rfind('\n', r.out.size() >= 2 ? r.out.size() - 2 : 0);
        return r.out.substr(start == std::string::npos ? 0 : start + 1);
    };
    const std::string virtual_clock = draws({});
    const std::string seed0 = draws({{"QORVANE_SEED", "0"}});
    const std::string seed1 = draws({{"QORVANE_SEED", "1"}});
    const std::string minus1 = draws({{"QORVANE_SEED", "-1"}});
    EXPECT_EQ(virtual_clock, draws({})) << "the virtual clock alone repeats";
    EXPECT_EQ(virtual_clock, seed0) << "its fixed seed is 0";
    EXPECT_EQ(seed1, draws({{"QORVANE_SEED", "1"}, {"QORVANE_CLOCK", "real"}})) << "the setting holds on any clock";
    EXPECT_NE(seed1, seed0);
    EXPECT_EQ(minus1, draws({{"QORVANE_SEED", "4294967295"}})) << "the seed is a 32-bit word";
    EXPECT_NE(minus1, seed1);

    e2e::RunResult bad = e2e::run_game(qor, {}, {{"QORVANE_SEED", "12abc"}}, dir);
    EXPECT_NE(bad.err.find("qorvane: ignoring QORVANE_SEED=12abc (not a 32-bit number)"), std::string::npos)
        << bad.err;
    EXPECT_NE(bad.out.find(virtual_clock), std::string::npos) << "a bad setting leaves the virtual clock's seed";
}

// The demo, as `make demo` (400 frames, to the end of the script) and
// `make screenshot` (150 frames, in the thick of play) run it headless,
// twice each: the same frame dumps to the byte, the same score.
TEST(Reproducible, TheScriptedDemoPlaysTheSameGameEveryTime) {
    std::string bin = QORVANE_BIN;
    std::string examples = bin.substr(0, bin.rfind('/')) + "/examples";
    std::string dir = e2e::fresh_dir("demo_twice");
    for (const char* frames : {"150", "400"}) {
        std::string shots[2], outs[2];
        for (int i = 0; i < 2; i++) {
            shots[i] = dir + "/shot" + frames + "_" + std::to_string(i) + ".pcx";
            e2e::RunResult r = e2e::run_game(examples + "/demo.qor", {},
                                             {{"QORVANE_MAX_FRAMES", frames},
                                              {"QORVANE_EVENTS", std::string(EXAMPLES_DIR) + "/demo_events.txt"},
                                              {"QORVANE_SHOT", shots[i]}},
                                             examples);
            // By frame 400 the script has ended the game with Escape, and
            // the game has said its score.
            size_t score = r.out.find("Game over. Your score: ");
            if (std::string(frames) == "400") {
                ASSERT_EQ(r.status, 0) << r.out << r.err;
                ASSERT_NE(score, std::string::npos) << r.out;
                outs[i] = r.out.substr(score);
            } else {
                ASSERT_EQ(r.status, 26) << r.out << r.err;
            }
        }
        EXPECT_EQ(outs[0], outs[1]);
        std::string a = e2e::read_file(shots[0]), b = e2e::read_file(shots[1]);
        pcxtest::Image img;
        ASSERT_EQ(pcxtest::read_pcx(a, img), "") << frames;
        EXPECT_EQ(img.width, 320);
        EXPECT_TRUE(a == b) << "the frame dumps after " << frames << " frames differ";
    }
}

}  // namespace
