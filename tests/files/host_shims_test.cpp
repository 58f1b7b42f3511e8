// Path splitting, case conversion, itoa and the directory search.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/host_shims.h"
#include "tests/files/file_fixture.h"

using namespace qor;
using namespace qortest;

namespace {

// One _splitpath case: a path and the folder, name and extension texts it should give.
struct SplitCase {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
};

// The folder runs up to the last slash, the name from there to the first dot, and the extension
// from that dot to the end, so a.b.c gives name a and extension .b.c.
const SplitCase kSplits[] = {
    {"gfx/Ship.fpg", "gfx/", "Ship", ".fpg"},
    {"Ship.fpg", "", "Ship", ".fpg"},
    {"a/b/c", "a/b/", "c", ""},
    {"a.b.c", "", "a", ".b.c"},
    {"dir.x/file", "dir.x/", "file", ""},  // a dot in a folder is not an extension
    {"/abs/", "/abs/", "", ""},
    {".hidden", "", "", ".hidden"},
    {"", "", "", ""},
};

TEST(SplitPath, DirUpToLastSlashNameToFirstDotExtFromIt) {
    for (const SplitCase& c : kSplits) {
        // drive is preset to K to catch any write to it; the other buffers are big enough for
        // every case.
        char drive[8] = "K", dir[64], name[64], ext[64];
        _splitpath(c.path, drive, dir, name, ext);
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
        EXPECT_STREQ(drive, "K") << "the drive is never written";
    }
    // Null outputs are allowed and are simply not written.
    char name[64];
    _splitpath("x/y.z", nullptr, nullptr, name, nullptr);
    EXPECT_STREQ(name, "y") << "outputs not asked for are skipped";
}

TEST(MakePath, ConcatenatesTheFourTexts) {
    char to[64];
    _makepath(to, "", "sav/", "game", ".sav");
    EXPECT_STREQ(to, "sav/game.sav");
    _makepath(to, nullptr, "a", nullptr, "b");
    EXPECT_STREQ(to, "ab");
    // _fullpath copies the path as given, cut to the buffer size less one for the terminator, so 8
    // bytes keep 7 characters.
    char full_path[8];
    _fullpath(full_path, "abcdefghij", sizeof full_path);
    EXPECT_STREQ(full_path, "abcdefg") << "copies what fits";
}

TEST(CaseShims, ConvertInPlaceByteByByte) {
    // \xE9 is above 127, so this checks that only ASCII letters change case.
    char s[] = "Save_01.Dat\xE9";
    EXPECT_EQ(strupr(s), s);
    EXPECT_STREQ(s, "SAVE_01.DAT\xE9") << "bytes above 127 are left alone in the C locale";
    strlwr(s);
    EXPECT_STREQ(s, "save_01.dat\xE9");
}

TEST(Itoa, WritesDecimalAndNeverMoreThanRadixPlusOneBytes) {
    char buf[32];
    EXPECT_STREQ(itoa(1234, buf, 10), "1234");
    EXPECT_STREQ(itoa(-2147483647 - 1, buf, 10), "-2147483648") << "one more byte for the sign";
    EXPECT_STREQ(itoa(255, buf, 16), "255") << "decimal whatever the radix";
    // The buffer is filled with x so that any byte written past the radix's limit shows; radix 3
    // writes 123 and its terminator in bytes 0 to 3.
    std::memset(buf, 'x', sizeof buf);
    itoa(123456, buf, 3);
    EXPECT_STREQ(buf, "123") << "radix 3 allows three characters and the zero";
    EXPECT_EQ(buf[4], 'x') << "nothing written past the limit";
}

// _dos_setfileattr answers 0 for any path, and _dos_setdrive leaves its output as it was.
TEST(SetFileAttr, ReportsSuccessAndChangesNothing) {
    EXPECT_EQ(_dos_setfileattr("nowhere", 0x21), 0u);
    unsigned out = 77;
    _dos_setdrive(3, &out);
    EXPECT_EQ(out, 77u);
}

class DirectorySearch : public FileTest {
   protected:
    // The folder holds files in both extension cases, a dot file, a name with two leading dots, a
    // name without extension, a plain folder, a folder named like an fpg file, and links to a
    // folder and to a file.
    void SetUp() override {
        FileTest::SetUp();
        for (const char* f : {"b.FPG", "a.fpg", "c.map", ".hidden.fpg", "..odd.fpg", "noext"}) write_file(f, "x");
        make_dir("maps");
        make_dir("sub.fpg");
        ASSERT_EQ(symlink("maps", "linkdir"), 0);
        ASSERT_EQ(symlink("a.fpg", "link.fpg"), 0);
    }
    // Every entry the search gives, with its attribute.
    std::vector<std::string> walk(const char* mask, unsigned kind) {
        std::vector<std::string> got;
        find_t rec;
        testing::internal::CaptureStdout();
        // The search starts with _dos_findfirst and goes on with _dos_findnext while they answer
        // 0; folders are marked with a trailing slash. findfirst prints the mask, so stdout is
        // captured into printed_.
        for (unsigned done = _dos_findfirst(mask, kind, &rec); !done; done = _dos_findnext(&rec))
            got.push_back(std::string(rec.name) + (rec.attrib == ATTR_DIRECTORY ? "/" : ""));
        printed_ = testing::internal::GetCapturedStdout();
        return got;
    }
    std::string printed_;
};

TEST_F(DirectorySearch, KindZeroListsMatchingFilesSortedCaseInsensitively) {
    EXPECT_EQ(walk("*.FPG", 0), (std::vector<std::string>{"..odd.fpg", "a.fpg", "b.FPG", "link.fpg"}))
        << "folders never, a single leading dot never, two leading dots kept";
    EXPECT_EQ(printed_, "name is *.FPG\n");
    EXPECT_EQ(walk("noext", 0), (std::vector<std::string>{"noext"}));
    EXPECT_EQ(walk("*.*", 0), (std::vector<std::string>{"..odd.fpg", "a.fpg", "b.FPG", "c.map", "link.fpg"}));
    EXPECT_TRUE(walk("[", 0).empty()) << "a malformed mask matches nothing";
}

// Kind 16 lists every folder, .. included but not ., when the mask holds a star, whatever the rest
// of it says; a mask without a star, or kind 22, lists nothing.
TEST_F(DirectorySearch, KindSixteenListsEveryFolderOnlyForAStarMask) {
    EXPECT_EQ(walk("*", 16), (std::vector<std::string>{"../", "linkdir/", "maps/", "sub.fpg/"}))
        << "whatever the rest of the mask says, and a link to a folder is a folder";
    EXPECT_EQ(walk("zz*", 16), walk("*", 16));
    EXPECT_TRUE(walk("maps", 16).empty());
    EXPECT_TRUE(walk("*", 22).empty()) << "other kinds list nothing";
}

// Only the working directory is listed: maps/inner.fpg is never found, and *.fpg still gives its
// four files.
TEST_F(DirectorySearch, ListsTheWorkingDirectoryWhateverPathTheMaskHolds) {
    write_file("maps/inner.fpg", "x");
    EXPECT_TRUE(walk("maps/*.fpg", 0).empty());
    EXPECT_EQ(walk("*.fpg", 0).size(), 4u);
}

// After the last match, _dos_findnext keeps answering 1, and a fresh _dos_findfirst starts a new
// listing.
TEST_F(DirectorySearch, ExhaustedWalkKeepsAnsweringOneAndANewSearchStartsOver) {
    find_t rec;
    testing::internal::CaptureStdout();
    ASSERT_EQ(_dos_findfirst("*.map", 0, &rec), 0u);
    EXPECT_STREQ(rec.name, "c.map");
    EXPECT_EQ(_dos_findnext(&rec), 1u);
    EXPECT_EQ(_dos_findnext(&rec), 1u);
    ASSERT_EQ(_dos_findfirst("a*", 0, &rec), 0u);
    EXPECT_STREQ(rec.name, "a.fpg");
    testing::internal::GetCapturedStdout();
}

// _mkdir only prints the path; no folder appears.
TEST(MkdirShim, PrintsThePathAndCreatesNothing) {
    testing::internal::CaptureStdout();
    _mkdir("qor_never_made");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "mkdir qor_never_made\n");
    EXPECT_FALSE(exists("qor_never_made"));
}

}  // namespace
