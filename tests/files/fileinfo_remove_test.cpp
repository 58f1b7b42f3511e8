// get_fileinfo and remove.
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "library/builtins.h"
#include "tests/files/file_fixture.h"

using namespace qor;
using namespace qortest;

namespace {

// Word address where ask and Remove::remove place the text that each built-in takes as its one
// argument.
constexpr int32_t NAME = 5000;

// info_text and info read the record that get_fileinfo fills, by word offset from G_fileinfo:
// texts start at 1, 67, 132 and 136, and numbers sit at 65 and from 138 to 145.
std::string info_text(int word) { return text_at(G_fileinfo + word); }
int32_t info(int word) { return mem[G_fileinfo + word]; }

class FileInfo : public FileTest {
   protected:
    // TZ becomes UTC0 and tzset is called so that the date and time words match STAMP's UTC fields
    // on any host; TearDown restores the caller's TZ, or removes it if there was none.
    void SetUp() override {
        FileTest::SetUp();
        const char* tz = std::getenv("TZ");
        old_tz_ = tz ? tz : "";
        had_tz_ = tz != nullptr;
        setenv("TZ", "UTC0", 1);
        tzset();
    }
    void TearDown() override {
        if (had_tz_)
            setenv("TZ", old_tz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        FileTest::TearDown();
    }
    int32_t ask(const std::string& name) {
        put_text(NAME, name);
        return call_builtin(bi_get_fileinfo, {NAME});
    }
    std::string old_tz_;
    bool had_tz_ = false;
};

// 2021-03-04 05:06:08 UTC
constexpr time_t STAMP = 1614834368;

// The file is 10 bytes and the unit size is 4, so word 138 is 3 (10/4 rounded up). Words 139 to
// 144 are day 4, month 3, year 2021, hour 5, minute 6 and second 8. Word 145, the attribute, is 0
// for a plain writable file. The backslash in the name works as a folder separator.
TEST_F(FileInfo, FillsTheRecordFromTheRealFile) {
    make_dir("data");
    write_file("data/Level1.Map", std::string(10, 'x'));
    utimbuf t{STAMP, STAMP};
    ASSERT_EQ(utime("data/Level1.Map", &t), 0);
    mem[G_file_unit_size] = 4;
    EXPECT_EQ(ask("data\\Level1.Map"), 1);
    char real[PATH_MAX];
    ASSERT_NE(realpath(dir_.c_str(), real), nullptr);
    std::string where = real;  // the scratch folder may sit behind a link
    std::string upper_dir = where;
    // Word 1 holds the real path upper-cased byte by byte, while word 67 keeps the folder's own
    // case and ends with a slash.
    for (char& c : upper_dir) c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(info_text(1), upper_dir + "/DATA/LEVEL1.MAP");
    EXPECT_EQ(info(65), 0) << "no drive letters here";
    EXPECT_EQ(info_text(67), where + "/data/");
    EXPECT_EQ(info_text(132), "Level1");
    EXPECT_EQ(info_text(136), ".Map");
    EXPECT_EQ(info(138), 3) << "10 bytes are three units of 4";
    EXPECT_EQ(info(139), 4);
    EXPECT_EQ(info(140), 3);
    EXPECT_EQ(info(141), 2021);
    EXPECT_EQ(info(142), 5);
    EXPECT_EQ(info(143), 6);
    EXPECT_EQ(info(144), 8);
    EXPECT_EQ(info(145), 0);
}

TEST_F(FileInfo, FoldersReadOnlyAndLongNamesAreReported) {
    make_dir("maps");
    EXPECT_EQ(ask("maps"), 1);
    EXPECT_EQ(info(145), 16);
    EXPECT_EQ(info_text(132), "maps");

    // Stored names are cut to 11 characters and extensions, dot included, to 7; mode 0444 sets the
    // attribute to 1, where the folder above gave 16.
    write_file("averyveryverylongname.extension", "");
    ASSERT_EQ(chmod("averyveryverylongname.extension", 0444), 0);
    EXPECT_EQ(ask("averyveryverylongname.extension"), 1);
    EXPECT_EQ(info_text(132), "averyveryve") << "11 characters";
    EXPECT_EQ(info_text(136), ".extens") << "7 characters";
    EXPECT_EQ(info(145), 1) << "read-only";
    EXPECT_EQ(info(138), 0);

    // Sentinels placed just before the name and extension texts show that the texts are written
    // only from words 132 and 136 on.
    mem[G_fileinfo + 131] = 0x41414141;
    mem[G_fileinfo + 135] = 0x42424242;
    ask("maps");
    EXPECT_EQ(mem[G_fileinfo + 131], 0x41414141) << "the words before the texts are not written";
    EXPECT_EQ(mem[G_fileinfo + 135], 0x42424242);
}

// A missing file, an empty name and a path that climbs out and back in all answer 0, and the
// preset size word shows that a failed call writes nothing into the record.
TEST_F(FileInfo, MissingEntriesGiveZeroAndLeaveTheRecord) {
    mem[G_fileinfo + 138] = 1234;
    EXPECT_EQ(ask("nothing.here"), 0);
    EXPECT_EQ(ask(""), 0);
    EXPECT_EQ(ask("../" + std::filesystem::path(dir_).filename().string() + "/gone"), 0);
    EXPECT_EQ(info(138), 1234);
}

class Remove : public FileTest {
   protected:
    // The tests run inside box. It holds matches in both cases, a non-match, a dot file, a folder
    // whose name matches and a subfolder with its own match; top.sav lies one level up, outside
    // the working directory.
    void SetUp() override {
        FileTest::SetUp();
        make_dir("box/saves");
        make_dir("box/old.sav");  // a folder that matches
        for (const char* f : {"box/a.sav", "box/B.SAV", "box/c.txt", "box/.h.sav", "box/saves/d.sav", "top.sav"})
            write_file(f, "x");
        ASSERT_EQ(chdir("box"), 0);
    }
    void remove(const std::string& mask) {
        put_text(NAME, mask);
        // remove answers 0 whether or not anything was deleted.
        EXPECT_EQ(call_builtin(bi_remove, {NAME}), 0);
    }
};

TEST_F(Remove, DeletesExactlyTheMatchingFilesOfTheWorkingDirectory) {
    remove("*.sav");
    EXPECT_EQ(names_in(), (std::vector<std::string>{".h.sav", "c.txt", "old.sav", "saves"}))
        << "both cases of name go; folders and dot files stay";
    EXPECT_EQ(names_in("saves"), (std::vector<std::string>{"d.sav"}));
    EXPECT_TRUE(exists("../top.sav"));
}

TEST_F(Remove, DeletesInTheFolderTheMaskNames) {
    remove("saves\\D.*");
    EXPECT_TRUE(names_in("saves").empty());
    EXPECT_EQ(names_in().size(), 6u) << "nothing in the working directory";
}

TEST_F(Remove, AMaskThatMatchesNothingDeletesNothing) {
    for (const char* mask : {"*.none", "saves/", "", "missing/*", "old.sav"}) remove(mask);
    EXPECT_EQ(names_in(), (std::vector<std::string>{".h.sav", "B.SAV", "a.sav", "c.txt", "old.sav", "saves"}));
    EXPECT_EQ(names_in("saves"), (std::vector<std::string>{"d.sav"}));
}

// Parent paths, a climb through saves, an absolute path into the scratch folder and a mask at the
// root all leave both files in place.
TEST_F(Remove, NeverLeavesTheWorkingDirectory) {
    std::string abs_top = dir_ + "/top.sav";
    for (std::string mask : {"../*.sav", "../top.sav", "saves/../a.sav", "saves/../../*.sav", abs_top.c_str(), "/*.sav"})
        remove(mask);
    EXPECT_TRUE(exists("../top.sav"));
    EXPECT_TRUE(exists("a.sav"));
}

TEST_F(Remove, DotFilesGoOnlyWhenTheMaskStartsWithADot) {
    remove(".*.sav");
    EXPECT_FALSE(exists(".h.sav"));
    EXPECT_TRUE(exists("a.sav"));
}

// A link to a file is removed itself while its target stays; a link to a folder is skipped the way
// a folder is.
TEST_F(Remove, LinksGoButNotWhatTheyPointTo) {
    ASSERT_EQ(symlink("../top.sav", "link.sav"), 0);
    ASSERT_EQ(symlink("saves", "dirlink.sav"), 0);
    remove("*link.sav");
    EXPECT_FALSE(exists("link.sav"));
    EXPECT_TRUE(exists("../top.sav"));
    EXPECT_EQ(access("dirlink.sav", F_OK), 0) << "a link to a folder counts as a folder";
}

}  // namespace
