// The folder rule for writes: targets are judged where they really are,
// after every symbolic link on the way.
#include "files/write_guard.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "tests/files/test_files.h"

namespace {

using qor::WriteCheck;

// root/ holds the game's folder root/game (the working directory, settled
// as the game's folder), a file and a folder beside it.
class WriteGuard : public ::testing::Test {
   protected:
    void SetUp() override {
        char here[PATH_MAX];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        home_ = here;
        char tmpl[] = "/tmp/qorguard.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        char real[PATH_MAX];
        ASSERT_NE(realpath(tmpl, real), nullptr);
        root_ = real;
        std::filesystem::create_directories(root_ + "/game/sub");
        std::filesystem::create_directories(root_ + "/extra");
        qortest::write_file(root_ + "/outside.txt", "outside");
        qortest::write_file(root_ + "/game/inside.txt", "inside");
        ASSERT_EQ(chdir((root_ + "/game").c_str()), 0);
        unsetenv("QORVANE_WRITE_ROOT");
        qor::settle_game_folder();
    }
    void TearDown() override {
        qor::unsettle_game_folder();
        unsetenv("QORVANE_WRITE_ROOT");
        if (chdir(home_.c_str()) != 0) std::abort();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    void link(const std::string& target, const std::string& name) {
        std::filesystem::create_symlink(target, name);
    }
    // The check, with what it said on standard error.
    WriteCheck check(const std::string& path, bool follow, std::string* said = nullptr) {
        testing::internal::CaptureStderr();
        WriteCheck c = qor::check_write(path, follow);
        std::string err = testing::internal::GetCapturedStderr();
        if (said) *said = err;
        return c;
    }
    std::string home_, root_;
};

const char* name_of(WriteCheck c) {
    return c == WriteCheck::allowed ? "allowed" : c == WriteCheck::refused ? "refused" : "absent";
}

TEST_F(WriteGuard, TargetsAreJudgedWhereTheyReallyAre) {
    link("../outside.txt", "out_link");
    link(root_ + "/new_outside.txt", "dangling_out");  // opening it would create the target
    link("sub/new.txt", "dangling_in");
    link("inside.txt", "in_link");
    link("in_link", "chain_in");
    link("out_link", "chain_out");
    link("..", "parent");
    link("self_loop", "self_loop");
    struct Case {
        const char* path;
        bool follow;
        WriteCheck want;
    } cases[] = {
        {"new.dat", true, WriteCheck::allowed},
        {"inside.txt", true, WriteCheck::allowed},
        {"sub/new.dat", true, WriteCheck::allowed},
        {"./sub/../new.dat", true, WriteCheck::allowed},
        {"missing/new.dat", true, WriteCheck::absent},
        {"inside.txt/new.dat", true, WriteCheck::absent},  // a file is no folder
        {"../x", true, WriteCheck::refused},
        {"sub/../../x", true, WriteCheck::refused},
        {"/tmp/x", true, WriteCheck::refused},
        {"..", false, WriteCheck::refused},
        {"parent/x", true, WriteCheck::refused},
        {"out_link", true, WriteCheck::refused},
        {"out_link", false, WriteCheck::allowed},  // renaming or deleting the link itself
        {"chain_out", true, WriteCheck::refused},
        {"dangling_out", true, WriteCheck::refused},
        {"dangling_in", true, WriteCheck::allowed},
        {"in_link", true, WriteCheck::allowed},
        {"chain_in", true, WriteCheck::allowed},
        {"self_loop", true, WriteCheck::refused},  // a chain that never ends
    };
    for (const Case& c : cases) {
        std::string said;
        WriteCheck got = check(c.path, c.follow, &said);
        EXPECT_EQ(name_of(got), std::string(name_of(c.want))) << c.path << (c.follow ? " (followed)" : "");
        EXPECT_EQ(said.empty(), got != WriteCheck::refused) << c.path << ": " << said;
    }
    // The absolute name of a file inside is inside.
    EXPECT_EQ(check(root_ + "/game/sub/x", true), WriteCheck::allowed);
}

TEST_F(WriteGuard, ARefusalSaysWhatAndWhereInOneLine) {
    std::string said;
    ASSERT_EQ(check("../x", true, &said), WriteCheck::refused);
    EXPECT_EQ(said, "qorvane: refused to write ../x: it lies outside the game's folder " + root_ + "/game\n");
}

// The folder is the one start-up settled in: moving elsewhere later moves
// nothing, and a name inside the new folder is outside the game's.
TEST_F(WriteGuard, TheFolderIsFixedAtStartUp) {
    ASSERT_EQ(chdir(".."), 0);
    EXPECT_EQ(check("x", true), WriteCheck::refused);
    EXPECT_EQ(check("game/x", true), WriteCheck::allowed);
    ASSERT_EQ(chdir("game/sub"), 0);
    EXPECT_EQ(check("x", true), WriteCheck::allowed);
}

TEST_F(WriteGuard, TheWriteRootSettingAddsOneFolder) {
    EXPECT_EQ(check("../extra/x", true), WriteCheck::refused);
    setenv("QORVANE_WRITE_ROOT", (root_ + "/extra").c_str(), 1);
    qor::settle_game_folder();
    EXPECT_EQ(check("../extra/x", true), WriteCheck::allowed);
    EXPECT_EQ(check("x", true), WriteCheck::allowed);  // the game's own folder stays
    EXPECT_EQ(check("../outside.txt", true), WriteCheck::refused);
    // "extra" must be a whole folder name: "extra2" is not below it.
    std::filesystem::create_directory(root_ + "/extra2");
    EXPECT_EQ(check("../extra2/x", true), WriteCheck::refused);

    std::string said;
    setenv("QORVANE_WRITE_ROOT", (root_ + "/no_such_folder").c_str(), 1);
    testing::internal::CaptureStderr();
    qor::settle_game_folder();
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("ignoring QORVANE_WRITE_ROOT"), std::string::npos) << said;
    EXPECT_EQ(check("../extra/x", true), WriteCheck::refused);
}

}  // namespace
