// qor_open_file: the forms of a name tried on disk, in order, and what it
// reports and leaves in `full`.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "files/resource.h"
#include "tests/files/resource_fixture.h"

namespace restest {
namespace {

using ResourceOpen = ResourceTest;

TEST_F(ResourceOpen, EachFormOfTheNameInTurn) {
    // Every form of "gfx/Ship.fpg", in the order they are tried; each file
    // holds its own path. Deleting the one found uncovers the next.
    const std::vector<std::string> forms = {
        "gfx/Ship.fpg", "fpg/gfx/Ship.fpg", "FPG/GFX/SHIP.FPG", "Ship.fpg",
        "SHIP.FPG",     "ship.fpg",         "fpg/Ship.fpg",     "fpg/ship.fpg",
    };
    for (const std::string& f : forms) write_file(f, "at " + f);
    for (const std::string& f : forms) {
        EXPECT_EQ(opened("gfx/Ship.fpg"), "at " + f);
        EXPECT_STREQ(qor::full, f.c_str());
        std::filesystem::remove(f);
    }
    EXPECT_EQ(opened("gfx/Ship.fpg"), "<none>");
}

TEST_F(ResourceOpen, OddShapesOfNames) {
    struct Case {
        const char* name;
        const char* on_disk;  // the only file there
        const char* found;    // `full` afterwards, "" for not found
    };
    const Case cases[] = {
        {"maps/level", "MAPS/LEVEL", "MAPS/LEVEL"},  // no extension: no extension folder
        {"maps/level", "LEVEL", "LEVEL"},
        {"maps/level", "level/level", ""},
        {"/nowhere/abs.fpg", "fpg/nowhere/abs.fpg", "fpg/nowhere/abs.fpg"},  // no doubled slash
        {"a.b.c", "b.c/a.b.c", "b.c/a.b.c"},                               // the extension runs from the first dot
        {"Dir/Name.Ext", "ext/name.ext", "ext/name.ext"},
        {"Dir/Name.Ext", "Ext/Name.Ext", "Ext/Name.Ext"},
        {"Dir/Name.Ext", "EXT/Name.Ext", ""},  // not one of the forms
        {"Dir/Name.Ext", "dir/name.ext", ""},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all("t");
        std::filesystem::create_directory("t");
        ASSERT_EQ(chdir("t"), 0);
        write_file(c.on_disk, "here");
        EXPECT_EQ(opened(c.name), c.found[0] ? "here" : "<none>") << c.name << " with " << c.on_disk;
        EXPECT_STREQ(qor::full, c.found) << c.name << " with " << c.on_disk;
        ASSERT_EQ(chdir(".."), 0);
    }
}

TEST_F(ResourceOpen, BackslashesBecomeSlashesInTheGamesText) {
    write_file("gfx/Ship.fpg", "ship");
    char game_text[] = "gfx\\Ship.fpg";
    testing::internal::CaptureStdout();
    FILE* f = qor::qor_open_file(game_text);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(slurp(f), "ship");
    EXPECT_STREQ(game_text, "gfx/Ship.fpg");
    EXPECT_STREQ(qor::full, "gfx/Ship.fpg");
    EXPECT_EQ(out, "trying to load [gfx\\Ship.fpg]\n");  // reported as the game gave it
}

TEST_F(ResourceOpen, AFailedSearchReportsTheLastPathAndEmptiesFull) {
    write_file("found.txt", "x");
    ASSERT_EQ(opened("found.txt"), "x");
    ASSERT_STREQ(qor::full, "found.txt");

    testing::internal::CaptureStdout();
    FILE* f = qor::qor_open_file("gfx/Ghost.FPG");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(f, nullptr);
    EXPECT_STREQ(qor::full, "");
    EXPECT_NE(out.find("trying to load [gfx/Ghost.FPG]\n"), std::string::npos) << out;
    EXPECT_EQ(out.substr(out.size() - 29), "failed to load fpg/ghost.fpg\n") << out;
}

TEST_F(ResourceOpen, NamesThatAreNeverLookedUp) {
    std::string longest = std::string(140, 'n') + ".txt";  // 144 characters
    std::string too_long = std::string(141, 'n') + ".txt";
    write_file(longest, "longest");
    write_file(too_long, "too long");
    EXPECT_EQ(opened(longest.c_str()), "longest");
    EXPECT_EQ(opened(too_long.c_str()), "<none>");
    EXPECT_STREQ(qor::full, "");

    testing::internal::CaptureStdout();
    EXPECT_EQ(qor::qor_open_file(""), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ResourceOpen, OnlyRegularFilesAreTaken) {
    // A folder would open and fail every read; a named pipe would block
    // the game until something wrote to it.
    std::filesystem::create_directories("ship.fpg");  // tried first
    std::filesystem::create_directories("fpg");
    ASSERT_EQ(mkfifo("fpg/ship.fpg", 0644), 0);      // second
    ASSERT_EQ(mkfifo("data.qor", 0644), 0);
    write_file("SHIP.FPG", "the file");
    EXPECT_EQ(opened("ship.fpg"), "the file");
    EXPECT_STREQ(qor::full, "SHIP.FPG");
    EXPECT_EQ(opened("other.fpg"), "<none>");  // and the archive step passes the pipe by
}

}  // namespace
}  // namespace restest
