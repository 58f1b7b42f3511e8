// get_dirinfo, chdir and mkdir.
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "library/builtins.h"
#include "tests/files/file_fixture.h"

using namespace qor;
using namespace qortest;

namespace {

// Word address in mem where tests put masks and paths as text.
constexpr int32_t TEXT = 5000;

class GetDirinfo : public FileTest {
   protected:
    // The names the dirinfo record lists, in its order, after checking
    // that each index is the k-th slot of the listing area.
    std::vector<std::string> listed() {
        // The count sits at G_dirinfo and index k at G_dirinfo + 1 + k. Each index must point 4
        // words past the previous one, starting FIXED_TAIL_WORDS past imem_max, so k = 2 gives
        // imem_max + FIXED_TAIL_WORDS + 8.
        std::vector<std::string> out;
        int32_t n = mem[G_dirinfo];
        for (int32_t k = 0; k < n; k++) {
            EXPECT_EQ(mem[G_dirinfo + 1 + k], imem_max + FIXED_TAIL_WORDS + 4 * k);
            out.push_back(text_at(mem[G_dirinfo + 1 + k]));
        }
        return out;
    }
    // Puts the mask at TEXT, calls get_dirinfo with the kind while dropping what it prints, and
    // returns the count.
    int32_t list(const std::string& mask, int32_t kind) {
        put_text(TEXT, mask);
        testing::internal::CaptureStdout();
        int32_t r = call_builtin(bi_get_dirinfo, {TEXT, kind});
        testing::internal::GetCapturedStdout();
        return r;
    }
};

TEST_F(GetDirinfo, ListsMatchingFilesInByteOrder) {
    for (const char* f : {"zeta.fpg", "Alpha.FPG", "beta.fpg", "map.map", "a_very_long_name_indeed.fpg"}) write_file(f, "");
    make_dir("dir.fpg");
    // dir.fpg is a folder, so kind 0 leaves it out, and map.map does not match; Alpha.FPG matching
    // *.fpg shows the match ignores case.
    EXPECT_EQ(list("*.fpg", 0), 4);
    EXPECT_EQ(mem[G_dirinfo], 4);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Alpha.FPG", "a_very_long_nam", "beta.fpg", "zeta.fpg"}))
        << "byte order puts capitals first; names are cut to 15 characters";
}

TEST_F(GetDirinfo, KindSixteenListsFoldersAndANewListingClearsTheOldOne) {
    make_dir("maps");
    make_dir("fonts");
    write_file("x.fpg", "");
    // Fills six words with 99 so that any index the listing fails to clear would show.
    for (int k = 0; k < 6; k++) mem[G_dirinfo + k] = 99;
    EXPECT_EQ(list("*", 16), 3);
    EXPECT_EQ(listed(), (std::vector<std::string>{"..", "fonts", "maps"}));
    EXPECT_EQ(mem[G_dirinfo + 4], 0) << "indexes past the count are cleared";
    // A listing that finds nothing returns 0 and clears the first index left by the previous
    // listing.
    EXPECT_EQ(list("maps", 16), 0);
    EXPECT_EQ(mem[G_dirinfo + 1], 0);
}

TEST_F(GetDirinfo, StopsAt1025Names) {
    // 1030 names, from f10000 to f11029, five more than the listing keeps.
    for (int i = 0; i < 1030; i++) write_file("f" + std::to_string(10000 + i), "");
    EXPECT_EQ(list("f*", 0), 1025);
    std::vector<std::string> names = listed();
    EXPECT_EQ(names.front(), "f10000");
    EXPECT_EQ(names.back(), "f11024") << "the first 1025 found, the rest ignored";
}

TEST_F(FileTest, ChdirReportsWhetherTheDirectoryChanged) {
    make_dir("levels");
    put_text(TEXT, "levels");
    // Success returns 1 and moves the test process's own working directory.
    EXPECT_EQ(call_builtin(bi_chdir, {TEXT}), 1);
    char here[PATH_MAX];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(std::string(here), dir_ + "/levels");
    put_text(TEXT, "missing");
    // A failed change returns 0 and leaves the directory where it was.
    EXPECT_EQ(call_builtin(bi_chdir, {TEXT}), 0);
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(std::string(here), dir_ + "/levels");
}

TEST_F(FileTest, MkdirReportsEveryFolderOfThePathAndCreatesNone) {
    struct Case {
        const char* path;
        const char* printed;
        const char* game_text_after;
    } cases[] = {
        {"a/b/c/", "mkdir a\nmkdir a/b\nmkdir a/b/c\n", "a/b/c"},
        {"/top/x", "mkdir \nmkdir /top\nmkdir /top/x\n", "/top/x"},
        {"c:/games", "mkdir c:/games\n", "c:/games"},  // no folder before a drive's slash
        {"plain", "mkdir plain\n", "plain"},
    };
    for (const Case& c : cases) {
        put_text(TEXT, c.path);
        testing::internal::CaptureStdout();
        // mkdir only prints one line per folder of the path, returns 0 and makes nothing on disk;
        // for /top/x the leading slash gives an empty first folder.
        EXPECT_EQ(call_builtin(bi_mkdir, {TEXT}), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.path;
        EXPECT_EQ(text_at(TEXT), c.game_text_after) << "the trailing slash goes from the game's text";
    }
    EXPECT_TRUE(names_in().empty());
}

}  // namespace
