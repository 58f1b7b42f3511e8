// compress_file and uncompress_file.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <string>

#include "files/packed_formats.h"
#include "library/builtins.h"
#include "tests/files/file_fixture.h"

using namespace qor;
using namespace qortest;

namespace {

// Word address in mem where each test puts the file pattern that walk hands to the builtin.
constexpr int32_t PATTERN = 5000;
// Builtin number that EXPECT_RAISES checks together with the name uncompress_file.
constexpr int B_UNCOMPRESS_FILE = 162;
// The header mark as bytes. The tests expect it as the first 8 bytes of a packed file, with the
// 4-byte length right after it.
const std::string MARK(reinterpret_cast<const char*>(COMPRESSED_MARK), MARK_BYTES);

// The header's length field is v as four bytes, lowest first, so 0x00001234 gives 34 12 00 00.
std::string le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; i++) s[size_t(i)] = char(v >> (8 * i));
    return s;
}

// Packs with zlib itself rather than compress_file, so tests can build packed files by hand. The
// buffer starts at compressBound and is cut to the size compress reports.
std::string zlib_compress(const std::string& in) {
    std::string out(compressBound(uLong(in.size())), '\0');
    uLongf n = uLongf(out.size());
    compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(in.data()), uLong(in.size()));
    out.resize(n);
    return out;
}

// Only a stream that inflates to exactly size bytes comes back. Any error or other length gives
// the text <bad stream>, so the comparison fails.
std::string zlib_uncompress(const std::string& in, size_t size) {
    std::string out(size, '\0');
    uLongf n = uLongf(size);
    int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(in.data()), uLong(in.size()));
    return rc == Z_OK && n == size ? out : "<bad stream>";
}

std::string text_file(size_t lines) {
    std::string s;
    for (size_t i = 0; i < lines; i++) s += "line " + std::to_string(i % 17) + " of a level script\n";
    return s;
}

class Compression : public FileTest {
   protected:
    // Puts the pattern at PATTERN and calls the builtin with errors silenced, then returns its
    // result; whatever it prints is captured and thrown away.
    int32_t walk(void (*fn)(), const std::string& pattern) {
        put_text(PATTERN, pattern);
        testing::internal::CaptureStdout();
        int32_t r = call_silenced(fn, {PATTERN});
        testing::internal::GetCapturedStdout();
        return r;
    }
};

TEST_F(Compression, LargeTextGetsTheHeaderAndOneZlibStreamAndComesBackExactly) {
    const std::string plain = text_file(400);
    write_file("script.txt", plain);
    EXPECT_EQ(walk(bi_compress_file, "*.txt"), 1);
    std::string packed = read_file("script.txt");
    ASSERT_GT(packed.size(), 12u);
    // The repeated lines must pack to under a quarter of their size.
    EXPECT_LT(packed.size(), plain.size() / 4);
    EXPECT_EQ(packed.substr(0, 8), MARK);
    EXPECT_EQ(packed.substr(8, 4), le32(uint32_t(plain.size())));
    EXPECT_EQ(zlib_uncompress(packed.substr(12), plain.size()), plain);

    // On a file that already carries the mark, the walk still returns 1 and leaves the bytes as
    // they are.
    EXPECT_EQ(walk(bi_compress_file, "script.txt"), 1);
    EXPECT_EQ(read_file("script.txt"), packed) << "a compressed file is left alone";
    EXPECT_EQ(walk(bi_uncompress_file, "script.txt"), 1);
    EXPECT_EQ(read_file("script.txt"), plain);
    EXPECT_EQ(walk(bi_uncompress_file, "script.txt"), 1);
    EXPECT_EQ(read_file("script.txt"), plain) << "a plain file is left alone";
    EXPECT_EQ(names_in(), (std::vector<std::string>{"script.txt"})) << "no backup left behind";
}

TEST_F(Compression, FilesThatWouldNotShrinkByMoreThanTheHeaderStay) {
    write_file("short.txt", "twenty bytes exactly");
    write_file("empty.txt", "");
    std::string noise;
    uint32_t x = 12345;
    // The high byte of a linear congruential sequence gives 3000 bytes close to random, which zlib
    // cannot shrink by the 12 header bytes.
    for (int i = 0; i < 3000; i++) noise += char((x = x * 1103515245u + 12345u) >> 24);
    write_file("noise.bin", noise);
    // Files left as they are do not count as failures, so the walk returns 1.
    EXPECT_EQ(walk(bi_compress_file, "*.*"), 1);
    EXPECT_EQ(read_file("short.txt"), "twenty bytes exactly");
    EXPECT_EQ(read_file("empty.txt"), "");
    EXPECT_EQ(read_file("noise.bin"), noise);
}

TEST_F(Compression, UncompressRestoresTheStoredLengthFromAnyValidStream) {
    // Written here with zlib directly, not by compress_file.
    const std::string plain = std::string(3000, 'a') + "tail";
    write_file("ext.pak", MARK + le32(uint32_t(plain.size())) + zlib_compress(plain));
    EXPECT_EQ(walk(bi_uncompress_file, "ext.pak"), 1);
    EXPECT_EQ(read_file("ext.pak"), plain);
}

TEST_F(Compression, DamagedHeadersLeaveTheFileAndRaise100) {
    const std::string plain = text_file(50);
    const std::string z = zlib_compress(plain);
    const uint32_t n = uint32_t(plain.size());
    std::string flipped = z;
    // XOR with 0x55 flips four bits of one byte in the middle of the stream.
    flipped[z.size() / 2] = char(flipped[z.size() / 2] ^ 0x55);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"mark alone", MARK},
        {"length cut short", MARK + "\x10\x00"},
        {"no stream", MARK + le32(n)},
        {"length above what was packed", MARK + le32(n + 1) + z},
        {"length below what was packed", MARK + le32(n - 1) + z},
        {"absurd length", MARK + le32(0xFFFFFFF0u) + z},
        {"stream cut short", MARK + le32(n) + z.substr(0, z.size() - 5)},
        {"stream damaged", MARK + le32(n) + flipped},
    };
    // Each damaged file makes the silenced call return 0, stays byte for byte, and leaves no
    // second file behind.
    for (const Case& c : cases) {
        write_file("bad.pak", c.bytes);
        EXPECT_EQ(walk(bi_uncompress_file, "bad.pak"), 0) << c.what;
        EXPECT_EQ(read_file("bad.pak"), c.bytes) << c.what;
        EXPECT_EQ(names_in(), (std::vector<std::string>{"bad.pak"})) << c.what;
    }
    // Without silencing, the same failure raises error 100.
    put_text(PATTERN, "bad.pak");
    EXPECT_RAISES(100, B_UNCOMPRESS_FILE, "uncompress_file", bi_uncompress_file, {PATTERN});
}

// A file-size limit makes the new content fail part way through.
TEST_F(Compression, AWriteThatFailsPartWayKeepsTheOriginalAndNoBackup) {
    const std::string plain = text_file(400);
    const std::string packed = MARK + le32(uint32_t(plain.size())) + zlib_compress(plain);
    // The packed file fits under the 500-byte limit but its 400 unpacked lines do not, so only the
    // write of the new content fails.
    ASSERT_LT(packed.size(), 500u);
    write_file("a.pak", packed);
    put_text(PATTERN, "a.pak");
    // Runs in a child process so the limit stays out of the test process; exit code 7 means the
    // builtin returned 0.
    EXPECT_EXIT(
        {
            limit_file_size(500);
            testing::internal::CaptureStdout();
            int32_t r = call_silenced(bi_uncompress_file, {PATTERN});
            std::_Exit(r == 0 ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_EQ(read_file("a.pak"), packed);
    EXPECT_EQ(names_in(), (std::vector<std::string>{"a.pak"}));
}

TEST_F(Compression, ABackupNameInUseKeepsBothFiles) {
    const std::string plain = text_file(100);
    write_file("level.txt", plain);
    write_file("levelZX!", "mine");
    // A file named levelZX!, where this test expects the backup of level.txt to go, makes the call
    // return 0 with both files untouched.
    EXPECT_EQ(walk(bi_compress_file, "level.txt"), 0);
    EXPECT_EQ(read_file("level.txt"), plain);
    EXPECT_EQ(read_file("levelZX!"), "mine");
}

}  // namespace
