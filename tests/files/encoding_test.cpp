// encode, encode_file and decode_file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "files/packed_formats.h"
#include "library/builtins.h"
#include "runtime/keystream.h"
#include "tests/files/file_fixture.h"

using namespace qor;
using namespace qortest;

namespace {

// Word addresses in mem for the pattern text, the key text and the data to encode.
constexpr int32_t PATTERN = 5000, KEY = 5100, DATA = 6000;
// Builtin numbers that EXPECT_RAISES checks alongside each builtin's name.
constexpr int B_ENCODE = 158, B_ENCODE_FILE = 159, B_DECODE_FILE = 160;
// The header mark of an encoded file. An encoded file is this mark followed by the scrambled
// bytes, so it is 8 bytes longer than the plain one.
const std::string MARK(reinterpret_cast<const char*>(ENCODED_MARK), MARK_BYTES);

// The bytes XOR'ed with the keystream for (length + offset, key).
std::string xor_stream(std::string bytes, uint32_t seed, const std::string& key) {
    // Builds the keystream from the seed and key and XORs it into each byte; applying it twice
    // with the same seed and key gives the bytes back.
    Keystream k;
    k.init(int32_t(seed), key.c_str());
    for (char& c : bytes) c = char(uint8_t(c) ^ k.next());
    return bytes;
}

class Encoding : public FileTest {
   protected:
    // Puts pattern and key in mem, calls the builtin silenced with both, drops what it prints and
    // returns its result.
    int32_t walk(void (*fn)(), const std::string& pattern, const std::string& key) {
        put_text(PATTERN, pattern);
        put_text(KEY, key);
        testing::internal::CaptureStdout();
        int32_t r = call_silenced(fn, {PATTERN, KEY});
        testing::internal::GetCapturedStdout();
        return r;
    }
};

TEST_F(Encoding, EncodeTwiceWithTheSameKeyRestoresTheWords) {
    // 50 words, or 200 bytes, each word a different multiple of 0x01020305.
    for (int i = 0; i < 50; i++) mem[DATA + i] = i * 0x01020305;
    std::string plain = bytes_of(DATA, 200);
    put_text(KEY, "secret");
    EXPECT_EQ(call_builtin(bi_encode, {DATA, 50, KEY}), 1);
    // encode seeds the keystream with the length in words plus ENCODE_SEED_OFFSET, here 50 +
    // ENCODE_SEED_OFFSET.
    EXPECT_EQ(bytes_of(DATA, 200), xor_stream(plain, 50 + ENCODE_SEED_OFFSET, "secret"));
    EXPECT_EQ(mem[DATA + 50], 0) << "nothing past the length";
    EXPECT_EQ(call_builtin(bi_encode, {DATA, 50, KEY}), 1);
    EXPECT_EQ(bytes_of(DATA, 200), plain);

    // Encoding with one key and then another must not restore the data.
    call_builtin(bi_encode, {DATA, 50, KEY});
    put_text(KEY, "Secret");
    call_builtin(bi_encode, {DATA, 50, KEY});
    EXPECT_NE(bytes_of(DATA, 200), plain) << "another key does not undo it";
}

TEST_F(Encoding, KeyCountsUpTo127Bytes) {
    put_text(DATA, std::string(40, 'd'));
    std::string key(127, 'k');
    // Two keys that share their first 127 bytes and differ only in the 128th.
    put_text(KEY, key + "A");
    call_builtin(bi_encode, {DATA, 10, KEY});
    put_text(KEY, key + "B");
    call_builtin(bi_encode, {DATA, 10, KEY});
    // Encoding with the A key and then the B key restores the data only if the 128th byte is
    // ignored.
    EXPECT_EQ(bytes_of(DATA, 40), std::string(40, 'd')) << "bytes past the 127th are not part of the key";
    put_text(KEY, key);
    EXPECT_EQ(call_builtin(bi_encode, {DATA, 0, KEY}), 1) << "a length below 1 does nothing";
    EXPECT_EQ(call_builtin(bi_encode, {DATA, -5, KEY}), 1);
    EXPECT_EQ(bytes_of(DATA, 40), std::string(40, 'd'));
}

TEST_F(Encoding, EncodeOutsideTheAllowedWordsRaises182) {
    put_text(KEY, "k");
    // An 8-word block from malloc, used to check that a length reaching past its end is refused.
    int32_t block = call_builtin(bi_malloc, {8});
    mem[block] = 1234;
    // Each silenced call returns 0: a start at word 0, a range crossing imem_max, 9 words in the
    // 8-word block, and a length of INT32_MAX.
    EXPECT_EQ(call_silenced(bi_encode, {0, 4, KEY}), 0);
    EXPECT_EQ(call_silenced(bi_encode, {imem_max - 2, 4, KEY}), 0);
    EXPECT_EQ(call_silenced(bi_encode, {block, 9, KEY}), 0);
    EXPECT_EQ(call_silenced(bi_encode, {DATA, INT32_MAX, KEY}), 0);
    // None of the refused calls wrote a word.
    EXPECT_EQ(mem[imem_max - 2], 0);
    EXPECT_EQ(mem[block], 1234);
    EXPECT_EQ(call_builtin(bi_encode, {block, 8, KEY}), 1) << "a whole block is fine";
    EXPECT_RAISES(182, B_ENCODE, "encode", bi_encode, {imem_max, 1, KEY});
}

TEST_F(Encoding, EncodedFileIsTheMarkAndTheScrambledBytesAndDecodesBack) {
    const std::string plain = "level data \x01\x02\x00 with a zero";
    write_file("level.dat", plain);
    // *.DAT finding level.dat shows the pattern ignores case.
    EXPECT_EQ(walk(bi_encode_file, "*.DAT", "pass"), 1);
    std::string coded = read_file("level.dat");
    ASSERT_EQ(coded.size(), plain.size() + 8);
    // Files are seeded with the byte length plus FILE_SEED_OFFSET, not with the word count that
    // encode uses.
    EXPECT_EQ(coded, MARK + xor_stream(plain, uint32_t(plain.size()) + FILE_SEED_OFFSET, "pass"));
    EXPECT_EQ(walk(bi_encode_file, "level.dat", "pass"), 1);
    EXPECT_EQ(read_file("level.dat"), coded) << "an encoded file is left alone";

    EXPECT_EQ(walk(bi_decode_file, "level.dat", "pass"), 1);
    EXPECT_EQ(read_file("level.dat"), plain);
    EXPECT_EQ(walk(bi_decode_file, "level.dat", "pass"), 1);
    EXPECT_EQ(read_file("level.dat"), plain) << "a plain file is left alone";
    EXPECT_EQ(names_in(), (std::vector<std::string>{"level.dat"})) << "no backup left behind";
}

TEST_F(Encoding, EveryMatchingFileOfTheWorkingDirectoryIsDone) {
    write_file("a.dat", "aaaa");
    write_file("b.dat", "");
    write_file("c.txt", "cccc");
    make_dir("sub");
    write_file("sub/d.dat", "dddd");
    EXPECT_EQ(walk(bi_encode_file, "*.dat", "k"), 1);
    EXPECT_EQ(read_file("a.dat").substr(0, 8), MARK);
    EXPECT_EQ(read_file("b.dat"), MARK) << "an empty file gets the mark alone";
    EXPECT_EQ(read_file("c.txt"), "cccc");
    // Only names in the working directory are matched; a pattern with a folder matches nothing and
    // still returns 1.
    EXPECT_EQ(walk(bi_encode_file, "sub/*.dat", "k"), 1) << "a folder in the pattern finds nothing";
    EXPECT_EQ(read_file("sub/d.dat"), "dddd");
    EXPECT_EQ(walk(bi_decode_file, "nothing*", "k"), 1);
    EXPECT_EQ(names_in(), (std::vector<std::string>{"a.dat", "b.dat", "c.txt", "sub"}));
}

TEST_F(Encoding, ABackupNameInUseStopsThatFileAndTheWalkGoesOn) {
    write_file("a.dat", "first");
    write_file("adj!", "the user's own file");
    write_file("b.dat", "second");
    // adj! is where this test expects the backup of a.dat to go. That file fails and the call
    // gives 0, while b.dat is still encoded.
    EXPECT_EQ(walk(bi_encode_file, "*.dat", "k"), 0);
    EXPECT_EQ(read_file("a.dat"), "first");
    EXPECT_EQ(read_file("adj!"), "the user's own file");
    EXPECT_EQ(read_file("b.dat").substr(0, 8), MARK) << "an ignored error lets the walk go on";
    put_text(PATTERN, "a.dat");
    put_text(KEY, "k");
    EXPECT_RAISES(105, B_ENCODE_FILE, "encode_file", bi_encode_file, {PATTERN, KEY});
}

TEST_F(Encoding, AFileThatCannotBeReadRaises105) {
    // A link to a file that does not exist matches *.dat but cannot be read.
    ASSERT_EQ(symlink("vanished.dat", "gone.dat"), 0);
    EXPECT_EQ(walk(bi_decode_file, "*.dat", "k"), 0);
    put_text(PATTERN, "gone.dat");
    put_text(KEY, "k");
    EXPECT_RAISES(105, B_DECODE_FILE, "decode_file", bi_decode_file, {PATTERN, KEY});
    EXPECT_EQ(names_in(), (std::vector<std::string>{"gone.dat"}));
}

// A file-size limit makes the new content fail part way through.
void encode_file_within_1000_bytes() {
    // Sets the limit before running the builtin, so EXPECT_RAISES has one function to call that
    // meets a write stopping part way.
    limit_file_size(1000);
    bi_encode_file();
}

TEST_F(Encoding, AWriteThatFailsPartWayKeepsTheOriginal) {
    // 5000 bytes plus the 8-byte mark cannot be written under a 1000-byte limit.
    std::string plain(5000, 'p');
    write_file("big.dat", plain);
    put_text(PATTERN, "big.dat");
    put_text(KEY, "k");
    EXPECT_EXIT(
        {
            limit_file_size(1000);
            testing::internal::CaptureStdout();
            int32_t r = call_silenced(bi_encode_file, {PATTERN, KEY});
            std::_Exit(r == 0 ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_EQ(read_file("big.dat"), plain);
    EXPECT_EQ(names_in(), (std::vector<std::string>{"big.dat"}));
    // Without silencing, the same failed write raises 105 and the original file still stands.
    EXPECT_RAISES(105, B_ENCODE_FILE, "encode_file", encode_file_within_1000_bytes, {PATTERN, KEY});
    EXPECT_EQ(read_file("big.dat"), plain);
    EXPECT_EQ(names_in(), (std::vector<std::string>{"big.dat"}));
}

TEST_F(Encoding, ReplacedFileKeepsItsMode) {
    write_file("x.dat", "abc");
    // An unusual mode that the replaced file must keep.
    ASSERT_EQ(chmod("x.dat", 0604), 0);
    walk(bi_encode_file, "x.dat", "k");
    struct stat st;
    ASSERT_EQ(stat("x.dat", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
}

}  // namespace
