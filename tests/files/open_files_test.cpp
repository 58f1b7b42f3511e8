// fopen, fclose, fread, fwrite, fseek, ftell and filelength.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "files/open_files.h"
#include "files/resource.h"
#include "library/builtins.h"
#include "tests/files/file_fixture.h"

using namespace qor;
using namespace qortest;

namespace {

// Word addresses for the file name, the mode and the transfer buffer; the texts are put there
// before each call.
constexpr int32_t NAME = 5000, MODE = 5100, DATA = 6000;
// Built-in numbers that EXPECT_RAISES stores in v_function, so that the expected error message
// names fopen, fclose, fread, fwrite or fseek.
constexpr int B_FOPEN = 122, B_FCLOSE = 123, B_FREAD = 124, B_FWRITE = 125, B_FSEEK = 126;

class OpenFiles : public FileTest {
   protected:
    int32_t open(const std::string& name, const std::string& mode) {
        put_text(NAME, name);
        put_text(MODE, mode);
        return call_builtin(bi_fopen, {NAME, MODE});
    }
};

// In each case only one form exists on disk: the name as given, the name under dat/, the bare file
// name, or the bare name under dat/. fopen finds that form and leaves its path in full.
TEST_F(OpenFiles, TriesTheNameFormsInOrderAndKeepsThePathOpened) {
    struct Case {
        const char* create;  // the one form that exists
        const char* name;
    } cases[] = {
        {"data/Save.dat", "data/Save.dat"},
        {"dat/data/Save.dat", "data/Save.dat"},
        {"Save.dat", "data/Save.dat"},
        {"dat/Save.dat", "data/Save.dat"},
        {"dat/abs/x.dat", "/abs/x.dat"},  // no slash doubled for a name from the root
        {"noext", "deep/noext"},          // without an extension: the bare name
    };
    for (const Case& c : cases) {
        std::error_code ec;
        // Clears the previous case's files so that only this case's form exists; errors go into ec
        // instead of being thrown.
        std::filesystem::remove_all(".", ec);
        std::string parent = std::filesystem::path(c.create).parent_path().string();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        write_file(c.create, std::string("in ") + c.create);
        int32_t h = open(c.name, "r");
        ASSERT_EQ(h, 1) << c.name;
        EXPECT_STREQ(full, c.create);
        EXPECT_EQ(call_builtin(bi_fread, {DATA, 3, h}), 1);
        EXPECT_EQ(bytes_of(DATA, 3), "in ");
        EXPECT_EQ(call_builtin(bi_fclose, {h}), 1);
    }
}

TEST_F(OpenFiles, AFolderCalledLikeTheFileDoesNotHideIt) {
    // A folder at the first form's path is passed over, and the bare Save.dat is opened instead.
    make_dir("data/Save.dat");
    write_file("Save.dat", "real");
    EXPECT_EQ(open("data/Save.dat", "r"), 1);
    EXPECT_STREQ(full, "Save.dat");
}

TEST_F(OpenFiles, HandlesAreOddSlotsAndTheThirtyThirdOpenIsRefused) {
    write_file("keep.txt", "precious");
    // Slot s gets handle 2s+1, so the handles run 1, 3, 5 and on, one for each of the
    // MAX_OPEN_FILES slots.
    for (int s = 0; s < MAX_OPEN_FILES; s++) ASSERT_EQ(open("f" + std::to_string(s), "w"), 2 * s + 1);
    // NAME and MODE still hold the last name and w. With every slot taken, fopen answers 0, and
    // for keep.txt it does so before truncating the file.
    EXPECT_EQ(call_silenced(bi_fopen, {NAME, MODE}), 0);
    put_text(NAME, "keep.txt");
    EXPECT_EQ(call_silenced(bi_fopen, {NAME, MODE}), 0);
    EXPECT_EQ(read_file("keep.txt"), "precious") << "a refused open for writing truncates nothing";
    EXPECT_RAISES(169, B_FOPEN, "fopen", bi_fopen, {NAME, MODE});
    // Handle 5 is slot 2; once it is closed, the next open gets that slot back.
    EXPECT_EQ(call_builtin(bi_fclose, {5}), 1);
    EXPECT_EQ(open("again", "w"), 5) << "the first empty slot is reused";
}

TEST_F(OpenFiles, ModesOtherThanRWAPlusRaise166) {
    write_file("a.txt", "abc");
    put_text(NAME, "a.txt");
    put_text(MODE, "rt");
    EXPECT_RAISES(166, B_FOPEN, "fopen", bi_fopen, {NAME, MODE});
    // With ignore_errors set, error 166 is passed over and the host fopen decides: it opens rt but
    // refuses q.
    ignore_errors = 1;
    EXPECT_NE(call_builtin(bi_fopen, {NAME, MODE}), 0) << "an ignored error still lets the host try";
    put_text(MODE, "q");
    EXPECT_EQ(call_builtin(bi_fopen, {NAME, MODE}), 0) << "a mode the host refuses opens nothing";
    ignore_errors = 0;
    EXPECT_EQ(open("a.txt", std::string(127, 'r')), 0) << "modes over 126 characters";
    EXPECT_EQ(open(std::string(145, 'n'), "r"), 0) << "names over 144 characters";
    EXPECT_EQ(open("missing.txt", "r"), 0) << "a missing file is no error";
}

TEST_F(OpenFiles, CloseAnswersPerHandle) {
    ASSERT_EQ(open("x", "w"), 1);
    // An even handle, a handle past the slots and a negative one all answer 0 without closing
    // anything; closing handle 1 answers 1.
    EXPECT_EQ(call_builtin(bi_fclose, {2}), 0);
    EXPECT_EQ(call_builtin(bi_fclose, {65}), 0);
    EXPECT_EQ(call_builtin(bi_fclose, {-1}), 0);
    EXPECT_EQ(call_builtin(bi_fclose, {1}), 1);
    EXPECT_EQ(call_silenced(bi_fclose, {1}), 1) << "an empty slot: error 170, the result stays the handle";
    EXPECT_RAISES(170, B_FCLOSE, "fclose", bi_fclose, {1});
    ASSERT_EQ(open("y", "w"), 1);
    EXPECT_EQ(call_builtin(bi_fclose, {0}), 0);
    EXPECT_EQ(tabfiles[0], nullptr) << "handle 0 forgets every open file";
}

TEST_F(OpenFiles, ReadCountsUnitsAndZeroFillsAPartialLastUnit) {
    write_file("ten", "0123456789");
    mem[G_file_unit_size] = 4;
    int32_t h = open("ten", "r");
    for (int k = 0; k < 4; k++) mem[DATA + k] = -1;
    // Three units of 4 are 12 bytes but the file has only 10, so the last two bytes are zero and
    // the word after the three units keeps its -1.
    EXPECT_EQ(call_builtin(bi_fread, {DATA, 3, h}), 1);
    EXPECT_EQ(bytes_of(DATA, 12), std::string("0123456789\0\0", 12));
    EXPECT_EQ(mem[DATA + 3], -1);

    // With unit size 1, ten bytes fill words DATA and DATA+1 and the low two bytes of DATA+2. The
    // high half of DATA+2 keeps the -1 set just before, so shifting it right by 16 gives -1.
    mem[G_file_unit_size] = 1;
    call_builtin(bi_fseek, {h, 0, 0});
    mem[DATA + 2] = -1;
    EXPECT_EQ(call_builtin(bi_fread, {DATA, 10, h}), 1);
    EXPECT_EQ(mem[DATA + 2] >> 16, -1) << "unit 1: ten bytes, the two after them keep their values";

    mem[G_file_unit_size] = 4;
    call_builtin(bi_fseek, {h, 0, 0});
    // Four units of 4 need 16 bytes, more than the 10 in the file, so fread answers 0 and, in a
    // child process, raises 127.
    EXPECT_EQ(call_silenced(bi_fread, {DATA, 4, h}), 0) << "three units are there, four were asked";
    call_builtin(bi_fseek, {h, 0, 0});
    EXPECT_RAISES(127, B_FREAD, "fread", bi_fread, {DATA, 4, h});
}

TEST_F(OpenFiles, UnitSizeOfZeroOrLessBecomesOne) {
    write_file("f", "abcdef");
    int32_t h = open("f", "r");
    // A unit size of -3 is stored back as 1 before the transfer.
    mem[G_file_unit_size] = -3;
    EXPECT_EQ(call_builtin(bi_fread, {DATA, 2, h}), 1);
    EXPECT_EQ(mem[G_file_unit_size], 1);
    EXPECT_EQ(bytes_of(DATA, 2), "ab");
}

TEST_F(OpenFiles, WriteSeekTellAndLengthCountInUnits) {
    mem[G_file_unit_size] = 4;
    int32_t h = open("out.bin", "w+");
    put_text(DATA, "ABCDEFGHIJKL");
    EXPECT_EQ(call_builtin(bi_fwrite, {DATA, 3, h}), 1);
    EXPECT_EQ(read_file("out.bin"), "ABCDEFGHIJKL") << "on disk at once";
    EXPECT_EQ(call_builtin(bi_ftell, {h}), 3);
    call_builtin(bi_fseek, {h, 1, 0});
    EXPECT_EQ(call_builtin(bi_ftell, {h}), 1);
    // Origin 0 counts from the start and origin 2 from the end: the file is 12 bytes, so -1 unit
    // from the end is byte 8, which is unit 2.
    call_builtin(bi_fseek, {h, -1, 2});
    EXPECT_EQ(call_builtin(bi_ftell, {h}), 2);
    EXPECT_EQ(call_builtin(bi_fseek, {h, 0, 99}), 0);
    EXPECT_EQ(call_builtin(bi_ftell, {h}), 2) << "an unknown origin leaves the position";

    mem[G_file_unit_size] = 1;
    // A position set in bytes is read back in units, rounded up.
    call_builtin(bi_fseek, {h, 5, 0});
    mem[G_file_unit_size] = 4;
    EXPECT_EQ(call_builtin(bi_ftell, {h}), 2) << "5 bytes make two units";
    EXPECT_EQ(call_builtin(bi_filelength, {h}), 3);
    mem[G_file_unit_size] = 5;
    EXPECT_EQ(call_builtin(bi_filelength, {h}), 3) << "12 bytes make three units of 5";
    mem[G_file_unit_size] = 1;
    EXPECT_EQ(call_builtin(bi_ftell, {h}), 5) << "filelength leaves the position";
}

TEST_F(OpenFiles, BadHandlesRaise170AndKeepTheFirstArgument) {
    // Error 170 leaves each built-in's first argument as its answer: the buffer word for fread and
    // fwrite, and the handle for the rest.
    const int32_t bad[] = {0, 2, 3, 64, 65, -1};
    for (int32_t h : bad) {
        EXPECT_EQ(call_silenced(bi_fread, {DATA, 1, h}), DATA) << h;
        EXPECT_EQ(call_silenced(bi_fwrite, {DATA, 1, h}), DATA) << h;
        EXPECT_EQ(call_silenced(bi_fseek, {h, 0, 0}), h) << h;
        EXPECT_EQ(call_silenced(bi_ftell, {h}), h) << h;
        EXPECT_EQ(call_silenced(bi_filelength, {h}), h) << h;
    }
    EXPECT_RAISES(170, 128, "filelength", bi_filelength, {3});
    EXPECT_RAISES(170, B_FSEEK, "fseek", bi_fseek, {3, 0, 0});
}

TEST_F(OpenFiles, TransfersOutsideTheAllowedWordsTouchNothing) {
    write_file("src", std::string(64, 'z'));
    int32_t h = open("src", "r+");
    mem[G_file_unit_size] = 4;
    struct Case {
        int32_t first, count;
    } cases[] = {
        {0, 1},                 // word 0 is never data
        {imem_max - 1, 3},      // runs past the image
        {imem_max + 10, 1},     // the temporary strings
        {DATA, -2},             // backwards
        {DATA, INT32_MAX},      // an overflowing byte count
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call_silenced(bi_fread, {c.first, c.count, h}), 0) << c.first << "," << c.count;
        EXPECT_EQ(call_silenced(bi_fwrite, {c.first, c.count, h}), 0) << c.first << "," << c.count;
    }
    // The word past imem_max stays 0 and the file keeps its 64 bytes, so neither direction moved
    // any data.
    EXPECT_EQ(mem[imem_max + 10], 0);
    EXPECT_EQ(read_file("src"), std::string(64, 'z'));
    EXPECT_RAISES(125, B_FREAD, "fread", bi_fread, {imem_max, 2, h});
    EXPECT_RAISES(122, B_FWRITE, "fwrite", bi_fwrite, {imem_max, 2, h});
    EXPECT_EQ(call_builtin(bi_fread, {imem_max - 1, 1, h}), 1) << "the range may end on the image's last word";
}

TEST_F(OpenFiles, MallocBlocksAreAllowedOneAtATime) {
    write_file("src", std::string(400, 'q'));
    int32_t h = open("src", "r");
    int32_t a = call_builtin(bi_malloc, {10});
    int32_t b = call_builtin(bi_malloc, {10});
    ASSERT_GT(a, 0);
    ASSERT_GT(b, a);
    mem[G_file_unit_size] = 4;
    // Ten units of 4 are 40 bytes, exactly block a's ten words; a range that runs on into b is
    // refused even though both blocks are allocated.
    EXPECT_EQ(call_builtin(bi_fread, {a, 10, h}), 1);
    EXPECT_EQ(bytes_of(a, 40), std::string(40, 'q'));
    EXPECT_EQ(call_silenced(bi_fread, {a, b - a + 5, h}), 0) << "a range over two blocks is refused";
}

TEST_F(OpenFiles, AShortWriteIsReported) {
    // Every write to /dev/full fails. allow_writes_to_devices lets the link's target, which lies
    // outside the folder, be opened for writing.
    ASSERT_EQ(symlink("/dev/full", "full.bin"), 0);
    allow_writes_to_devices();
    int32_t h = open("full.bin", "w");
    ASSERT_NE(h, 0);
    put_text(DATA, "data");
    EXPECT_EQ(call_silenced(bi_fwrite, {DATA, 4, h}), 0);
    EXPECT_RAISES(124, B_FWRITE, "fwrite", bi_fwrite, {DATA, 4, h});
    int32_t r = open("ro.txt", "w");
    call_builtin(bi_fclose, {r});
    r = open("ro.txt", "r");
    EXPECT_EQ(call_silenced(bi_fwrite, {DATA, 4, r}), 0) << "a file open for reading takes no writes";
}

TEST_F(OpenFiles, OpeningForWritingDropsThePackfileEntry) {
    use_packfile("game.pak", "LEVEL.DAT", "packed level");
    ASSERT_TRUE(in_packfile("LEVEL.DAT"));
    // No file exists on disk, so both opens answer 0; only the r+ open, a write mode, removes
    // LEVEL.DAT from the packfile in use.
    EXPECT_EQ(open("data/level.dat", "r"), 0) << "reading leaves the entry alone";
    EXPECT_TRUE(in_packfile("LEVEL.DAT"));
    EXPECT_EQ(open("data/Level.Dat", "r+"), 0);
    EXPECT_FALSE(in_packfile("LEVEL.DAT")) << "any write mode drops it, whatever folder and case";
}

}  // namespace
