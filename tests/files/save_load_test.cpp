// save and load.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "files/resource.h"
#include "library/builtins.h"
#include "tests/files/file_fixture.h"

using namespace qor;
using namespace qortest;

namespace {

// Word addresses in mem for the name text, the data to save, and the place loads read into.
constexpr int32_t NAME = 5000, DATA = 6000, BACK = 7000;
// Builtin numbers expected in the errors that EXPECT_RAISES checks.
constexpr int B_SAVE = 34, B_LOAD = 35;

class SaveLoad : public FileTest {
   protected:
    // Puts the name text at NAME, calls bi_save with the name's address, the first word and the
    // count, and keeps whatever it printed in printed_.
    int32_t save(const std::string& name, int32_t first, int32_t count) {
        put_text(NAME, name);
        testing::internal::CaptureStdout();
        int32_t r = call_silenced(bi_save, {NAME, first, count});
        printed_ = testing::internal::GetCapturedStdout();
        return r;
    }
    int32_t load(const std::string& name, int32_t first) {
        put_text(NAME, name);
        testing::internal::CaptureStdout();
        int32_t r = call_silenced(bi_load, {NAME, first});
        printed_ = testing::internal::GetCapturedStdout();
        return r;
    }
    std::string printed_;
};

TEST_F(SaveLoad, SaveGoesToTheExtensionFolderElseBesideTheGame) {
    put_text(DATA, "0123456789abcdef");
    // With a unit size of 4 bytes, a count of 3 writes 12 bytes, "0123456789ab".
    mem[G_file_unit_size] = 4;
    EXPECT_EQ(save("games\\game.sav", DATA, 3), NAME) << "the result is the first argument";
    EXPECT_EQ(text_at(NAME), "games/game.sav") << "backslashes turned in the game's text";
    EXPECT_EQ(printed_, "Looking for save file: games/game.sav\n");
    EXPECT_EQ(read_file("game.sav"), "0123456789ab") << "no sav folder: beside the game; the named folder never";
    EXPECT_STREQ(full, "game.sav");

    // Once a folder named after the extension exists, saves go into it.
    make_dir("sav");
    EXPECT_EQ(save("game.sav", DATA, 4), NAME);
    EXPECT_EQ(read_file("sav/game.sav"), "0123456789abcdef");
    EXPECT_STREQ(full, "sav/game.sav");
    EXPECT_EQ(read_file("game.sav"), "0123456789ab") << "untouched";

    // A name without an extension is saved beside the game; 2 units of 4 give "01234567".
    EXPECT_EQ(save("noext", DATA, 2), NAME);
    EXPECT_EQ(read_file("noext"), "01234567");
}

TEST_F(SaveLoad, SaveThatCannotBeCreatedGivesZeroAndEmptiesFull) {
    make_dir("game.sav");  // a folder in the way of both forms
    // Setting full to "stale" first shows that a failed save empties it.
    std::snprintf(full, sizeof full, "stale");
    EXPECT_EQ(save("game.sav", DATA, 1), 0);
    EXPECT_STREQ(full, "");
}

TEST_F(SaveLoad, SaveOutsideTheImageRaises122) {
    mem[G_file_unit_size] = 4;
    struct Case {
        int32_t first, count;
    } cases[] = {
        {8, 1},                 // below the global area's data
        {imem_max - 2, 3},      // first + count beyond the image
        {DATA, -1},             // a negative count
    };
    for (const Case& c : cases) EXPECT_EQ(save("x.sav", c.first, c.count), 0) << c.first << "," << c.count;
    mem[G_file_unit_size] = 4000;
    // Two units of 4000 bytes are 8000 bytes, or 2000 words, starting 100 words below the end of
    // the image, even though the count of 2 would fit.
    EXPECT_EQ(save("x.sav", imem_max - 100, 2), 0) << "the bytes themselves must lie in the image";
    EXPECT_FALSE(exists("x.sav"));
    put_text(NAME, "x.sav");
    // When errors are not silenced, the same bad range raises error 122.
    EXPECT_RAISES(122, B_SAVE, "save", bi_save, {NAME, 8, 1});
}

TEST_F(SaveLoad, AShortSaveIsReportedAndKeepsTheFormerSave) {
    // Writes through this link to /dev/full fail for lack of space, so the save cannot complete.
    ASSERT_EQ(symlink("/dev/full", "full.sav"), 0);
    allow_writes_to_devices();
    put_text(DATA, "data");
    EXPECT_EQ(save("full.sav", DATA, 4), 0);
    put_text(NAME, "full.sav");
    EXPECT_RAISES(124, B_SAVE, "save", bi_save, {NAME, DATA, 4});

    // A file-size limit makes the write fail part way.
    write_file("slot.sav", "former save");
    for (int i = 0; i < 2048; i++) mem[DATA + i] = i;
    put_text(NAME, "slot.sav");
    // The file-size limit applies only inside the child process of EXPECT_EXIT, and the child
    // exits with 7 only if the save returned 0.
    EXPECT_EXIT(
        {
            limit_file_size(1000);
            int32_t r = call_silenced(bi_save, {NAME, DATA, 8192});
            std::_Exit(r == 0 ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
    // The former contents survive a write that failed part way.
    EXPECT_EQ(read_file("slot.sav"), "former save");
    EXPECT_EQ(names_in(), (std::vector<std::string>{"full.sav", "slot.sav"})) << "no temporary file left";
}

TEST_F(SaveLoad, SaveReplacesAFormerSaveAndKeepsItsMode) {
    write_file("slot.sav", "a much longer former save");
    ASSERT_EQ(chmod("slot.sav", 0640), 0);
    put_text(DATA, "new!");
    EXPECT_EQ(save("slot.sav", DATA, 4), NAME);
    EXPECT_EQ(read_file("slot.sav"), "new!");
    struct stat st;
    ASSERT_EQ(stat("slot.sav", &st), 0);
    // The replacement keeps the 0640 mode of the file it replaces.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(names_in(), (std::vector<std::string>{"slot.sav"}));
}

TEST_F(SaveLoad, LoadReadsWholeWordsOfTheFile) {
    // Ten bytes give two whole 4-byte words; the 2 bytes left over are not read.
    write_file("level.dat", "ABCDEFGHIJ");  // ten bytes: two words and a tail
    mem[BACK + 2] = 0x55555555;
    EXPECT_EQ(load("level.dat", BACK), NAME);
    EXPECT_EQ(bytes_of(BACK, 8), "ABCDEFGH");
    EXPECT_EQ(mem[BACK + 2], 0x55555555) << "a tail shorter than a word is not read";
    // What is printed begins with the loading line and goes on to further text.
    EXPECT_EQ(printed_.substr(0, 30), "loading data from: level.dat\nt");

    mem[G_file_unit_size] = 3;
    // The first two words are cleared so that the bytes the load does not fill show as zeros.
    mem[BACK] = mem[BACK + 1] = 0;
    EXPECT_EQ(load("level.dat", BACK), NAME);
    EXPECT_EQ(bytes_of(BACK, 8), std::string("ABCDEF\0\0", 8)) << "8 bytes hold two units of 3";
}

TEST_F(SaveLoad, SavedWordsLoadBackThroughTheResourceLookup) {
    for (int i = 0; i < 100; i++) mem[DATA + i] = i * 7919;
    mem[G_file_unit_size] = 4;
    // 100 words of 4 bytes each give a 400-byte progress.dat beside the game.
    ASSERT_EQ(save("progress.dat", DATA, 100), NAME);
    EXPECT_EQ(load("saves\\progress.dat", BACK), NAME) << "found beside the game by its file name";
    EXPECT_EQ(text_at(NAME), "saves/progress.dat");
    for (int i = 0; i < 100; i++) ASSERT_EQ(mem[BACK + i], i * 7919) << i;
}

TEST_F(SaveLoad, MissingFileGivesZeroWithoutAnError) {
    // Errors are left on: a missing file gives 0 without raising anything.
    ignore_errors = 0;
    put_text(NAME, "absent.dat");
    testing::internal::CaptureStdout();
    EXPECT_EQ(call_builtin(bi_load, {NAME, BACK}), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("not found\n"), std::string::npos) << out;
}

TEST_F(SaveLoad, LoadOutsideTheAllowedWordsRaises125) {
    write_file("big.dat", std::string(400, 'b'));
    // Word 0 lies below the words that a load may fill.
    EXPECT_EQ(load("big.dat", 0), 0);
    EXPECT_EQ(load("big.dat", imem_max - 50), 0) << "100 words do not fit";
    EXPECT_EQ(mem[imem_max - 1], 0) << "nothing read";
    // The block allows exactly 100 words, so the 400-byte file fits at block but not at block + 1.
    int32_t block = call_builtin(bi_malloc, {100});  // words block .. block + 100
    EXPECT_EQ(load("big.dat", block + 1), 0) << "nor in a block too small";
    EXPECT_EQ(load("big.dat", block), NAME);
    EXPECT_EQ(bytes_of(block, 400), std::string(400, 'b'));
    put_text(NAME, "big.dat");
    EXPECT_RAISES(125, B_LOAD, "load", bi_load, {NAME, imem_max - 50});
}

}  // namespace
