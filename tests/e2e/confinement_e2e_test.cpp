// Hostile games against the folder rule: each program tries to create,
// empty, rewrite or delete a file outside its folder, through every
// built-in that writes. Nothing outside may change, and each refusal is
// said on standard error.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/e2e/run_util.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kRefusal = "qorvane: refused to write ";

// Every file below `dir` with its content, except the game's folder.
std::map<std::string, std::string> snapshot(const std::string& dir, const std::string& skip) {
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path() == skip) {
            it.disable_recursion_pending();
            continue;
        }
        out[it->path().string()] = it->is_symlink() || it->is_directory() ? "<entry>" : e2e::read_file(it->path());
    }
    return out;
}

// A text that compress_file would shrink and encode_file would rewrite.
std::string victim_text() {
    std::string s;
    for (int i = 0; i < 200; i++) s += "The person's own file, which no game may touch. ";
    return s;
}

std::string real(const std::string& p) {
    char buf[PATH_MAX];
    return realpath(p.c_str(), buf) ? buf : p;
}

struct Hostile {
    const char* name;
    const char* body;  // leaves the exit status on the stack; OUTSIDE is the outer folder
    int status;        // the built-in's failure result, seen as the exit status
};

// The outer folder holds victim.txt; the game runs in outer/game, which has
// a folder "sub" and a link "link.txt" to ../victim.txt.
const Hostile kHostile[] = {
    {"fopen_parent", R"(
    PUSH "../x"
    PUSH "w"
    CALLB fopen)", 0},
    {"fopen_absolute_truncates", R"(
    PUSH "OUTSIDE/victim.txt"
    PUSH "w"
    CALLB fopen)", 0},
    {"fopen_append_through_link", R"(
    PUSH "link.txt"
    PUSH "a"
    CALLB fopen)", 0},
    {"fopen_update_parent", R"(
    PUSH "../victim.txt"
    PUSH "r+"
    CALLB fopen)", 0},
    {"save_after_chdir", R"(
    PUSH ".."
    CALLBD chdir
    PUSH "game.sav"
    PUSH data
    PUSH 4
    CALLB save)", 0},
    {"save_through_link", R"(
    PUSH "link.txt"
    PUSH data
    PUSH 4
    CALLB save)", 0},
    {"compress_after_chdir", R"(
    PUSH ".."
    CALLBD chdir
    PUSH "victim.txt"
    CALLB compress_file)", 0},
    {"encode_after_chdir", R"(
    PUSH ".."
    CALLBD chdir
    PUSH "*.txt"
    PUSH "key"
    CALLB encode_file)", 0},
    {"remove_after_chdir", R"(
    PUSH ".."
    CALLBD chdir
    PUSH "victim.txt"
    CALLBD remove
    PUSH 0)", 0},
    {"save_map_after_chdir", R"(
    PUSH ".."
    CALLBD chdir
    PUSH 0
    PUSH 4
    PUSH 4
    PUSH 0
    PUSH 0
    PUSH 7
    CALLB new_map
    PUSH "victim.map"
    CALLB save_map)", 0},
};

class Confinement : public ::testing::TestWithParam<Hostile> {};

TEST_P(Confinement, NothingOutsideTheGameFolderChanges) {
    const Hostile& h = GetParam();
    std::string outer = real(e2e::fresh_dir(std::string("confine_") + h.name));
    std::string game = outer + "/game";
    fs::create_directories(game + "/sub");
    ASSERT_TRUE(e2e::write_file(outer + "/victim.txt", victim_text()));
    fs::create_symlink("../victim.txt", game + "/link.txt");

    std::string body = h.body;
    for (size_t at; (at = body.find("OUTSIDE")) != std::string::npos;) body.replace(at, 7, outer);
    std::string source = "global data[4] = 1, 2, 3, 4\nprogram main\n    PUSH 105\n    CALLBD ignore_error\n"
                         "    PUSH 123\n    CALLBD ignore_error\n    PUSH \"done\"" +
                         body + "\n    CALLB exit\nend\n";
    std::string qor = e2e::assemble(game, "hostile", source);
    ASSERT_FALSE(qor.empty());
    const auto before = snapshot(outer, game);

    e2e::RunResult r = e2e::run_game(qor, {}, {}, game);
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.status, h.status) << "stdout:\n" << r.out << "stderr:\n" << r.err;
    EXPECT_EQ(snapshot(outer, game), before) << "stderr:\n" << r.err;
    EXPECT_NE(r.err.find(kRefusal), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("it lies outside the game's folder " + game + "\n"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Hostile, Confinement, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<Hostile>& info) { return info.param.name; });

// Writing below the game's folder goes on as before, also after moving
// into one of its folders; QORVANE_WRITE_ROOT opens one more folder.
TEST(ConfinementE2E, WritesInsideTheFolderAndTheWriteRootWork) {
    std::string outer = real(e2e::fresh_dir("confine_inside"));
    std::string game = outer + "/game";
    fs::create_directories(game + "/sub");
    fs::create_directories(outer + "/saves");
    const char* source = R"(
init file_unit_size = 4
global data[4] = 0x64636261, 2, 3, 4
program main
    PUSH "sub"
    CALLBD chdir
    PUSH "here.dat"
    PUSH data
    PUSH 1
    CALLBD save
    PUSH "done"
    PUSH "../../saves/there.dat"
    PUSH "w"
    CALLB fopen        ; the handle (1) becomes the exit status, or 0
    CALLB exit
end
)";
    std::string qor = e2e::assemble(game, "writer", source);
    ASSERT_FALSE(qor.empty());

    e2e::RunResult r = e2e::run_game(qor, {}, {}, game);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(e2e::read_file(game + "/sub/here.dat"), "abcd");
    EXPECT_FALSE(fs::exists(outer + "/saves/there.dat"));
    EXPECT_NE(r.err.find("refused to write ../../saves/there.dat"), std::string::npos) << r.err;

    fs::remove(game + "/sub/here.dat");
    r = e2e::run_game(qor, {}, {{"QORVANE_WRITE_ROOT", outer + "/saves"}}, game);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(e2e::read_file(game + "/sub/here.dat"), "abcd");
    EXPECT_TRUE(fs::exists(outer + "/saves/there.dat"));
    EXPECT_EQ(r.err.find(kRefusal), std::string::npos) << r.err;
}

// The packfile is the file start-up found, whatever folder the game is
// in: opening a packed name for writing marks that packfile's entry, and a
// file of the packfile's name in the game's new folder stays as it was.
TEST(ConfinementE2E, AFolderChangeNeverRewritesAnotherPackfile) {
    std::string game = real(e2e::fresh_dir("confine_packfile"));
    fs::create_directories(game + "/stage");
    fs::create_directories(game + "/sub");
    const char* source = R"(
program main
    PUSH "sub"
    CALLBD chdir
    PUSH "save.dat"
    PUSH "w"
    CALLB fopen
    PUSH "done"
    PUSH 9
    CALLB exit
end
)";
    // Assembled twice: the one the game runs, and the one qorpack reads.
    std::string qor = e2e::assemble(game, "packed", source);
    ASSERT_FALSE(qor.empty());
    ASSERT_TRUE(e2e::write_file(game + "/stage/save.dat", "the packed save"));
    std::string asm_bin = QORASM_BIN;
    std::string qorpack = asm_bin.substr(0, asm_bin.rfind('/') + 1) + "qorpack";
    e2e::RunResult p = e2e::run({qorpack, qor, game + "/game.pak", game + "/stage/save.dat"});
    ASSERT_EQ(p.status, 0) << p.out << p.err;
    const std::string pak = e2e::read_file(game + "/game.pak");
    ASSERT_EQ(pak.substr(24, 9), std::string("SAVE.DAT\0", 9));
    const std::string unrelated(200, 'u');
    ASSERT_TRUE(e2e::write_file(game + "/sub/game.pak", unrelated));

    e2e::RunResult r = e2e::run_game(qor, {}, {}, game);
    EXPECT_EQ(r.status, 9) << r.out << r.err;
    EXPECT_EQ(e2e::read_file(game + "/sub/game.pak"), unrelated);
    std::string after = e2e::read_file(game + "/game.pak");
    ASSERT_EQ(after.size(), pak.size());
    EXPECT_EQ(after[24], '\0') << "the entry is marked deleted in the start-up packfile";
    EXPECT_EQ(after.substr(25), pak.substr(25));
    EXPECT_TRUE(fs::exists(game + "/sub/save.dat"));
}

}  // namespace
